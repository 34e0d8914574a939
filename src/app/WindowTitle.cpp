#include "app/WindowTitle.h"

std::string FileNamePart(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string BuildWindowTitle(bool untitled, const std::string& filePath, const std::string& songTitle, bool modified)
{
    std::string title = untitled ? std::string("新規ファイル") : FileNamePart(filePath);
    title += " [" + songTitle + "] - Vardel ";
    if (untitled)
        title += "<新規> ";
    if (modified)
        title += "<変更> ";
    return title;
}
