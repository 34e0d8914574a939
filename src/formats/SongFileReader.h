#pragma once
#include <atomic>
#include "base/TranslatableText.h"
#include <functional>
#include <string>

class VDLFile;

// Reads a song file into a song by its extension, as opening a file does:
// ".VDL" is the native format, the Recomposer extensions go through the
// converter library, and anything else is read as a Standard MIDI File. The
// caller resets the song first (NewSong) and again when reading fails.
namespace SongFileReader {
enum class Kind { Native, Recomposer, StandardMidi };

struct Options {
    std::function<void(int percent)> progress; // 0-99 during a MIDI import
    const std::atomic<bool>* cancel = nullptr;
};

struct Result {
    bool ok = false;
    // The Recomposer converter library could not be loaded or converted nothing.
    bool converterMissing = false;
    // What went wrong, for a front end's detail line (empty on success).
    std::string detail;
};

// The last four characters of the path, without regard to letter case.
Kind KindOf(const std::string& path);
Result Read(const std::string& path, VDLFile& song, const Options& options = {});
} // namespace SongFileReader

// The messages the front ends show when reading fails.
namespace SongFileMessages {
inline constexpr const char* ReadError = QT_TRANSLATE_NOOP("Messages", "読み込みエラーもしくはフォーマット不正");
inline constexpr const char* ImportError = QT_TRANSLATE_NOOP("Messages", "読み込みエラー／フォーマットエラー");
inline constexpr const char* WriteError = QT_TRANSLATE_NOOP("Messages", "書き込みエラー");
inline constexpr const char* Failed = QT_TRANSLATE_NOOP("Messages", "失敗しました");
inline constexpr const char* ConverterMissing
    = QT_TRANSLATE_NOOP("Messages", "RCP/G36ファイルの読み込みにはRCPCV.DLLが必要です");
} // namespace SongFileMessages
