#pragma once
#include <string>

// The main window caption: the file name (or "新規ファイル" when untitled),
// " [", the song title, "] - Vardel ", then "<新規> " when untitled and
// "<変更> " when modified. songTitle is UTF-8.
std::string BuildWindowTitle(bool untitled, const std::string& filePath, const std::string& songTitle, bool modified);
// The file name part of a path: the text after its last '\' or '/', or the whole path.
std::string FileNamePart(const std::string& path);
