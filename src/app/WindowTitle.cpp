/*
 * Builds the caption by appending its pieces in a fixed order; the fixed words go through the
 * translator installed at the time of the call.
 */
#include "app/WindowTitle.h"

#include <QCoreApplication>

std::string FileNamePart(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    // With "/a/b.mid" the last separator is at 2, so the name starts at 3.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string BuildWindowTitle(bool untitled, const std::string& filePath, const std::string& songTitle, bool modified)
{
    std::string title
        = untitled ? QCoreApplication::translate("WindowTitle", "新規ファイル").toStdString() : FileNamePart(filePath);
    title += " [" + songTitle + "] - Vardel ";
    if (untitled)
        title += QCoreApplication::translate("WindowTitle", "<新規> ").toStdString();
    if (modified)
        title += QCoreApplication::translate("WindowTitle", "<変更> ").toStdString();
    return title;
}
