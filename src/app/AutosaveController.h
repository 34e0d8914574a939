#pragma once
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/AutosaveFolder.h"

class Autosaver;
class TVardelApplication;

// The application's autosave: while the song is modified, every
// `AutosaveMinutes` minutes (0 = never) a copy goes to this program's file in
// the autosave folder; a save, a new song or a clean end removes it. At
// start-up the autosaves of programs that are gone are offered back.
class AutosaveController : public QObject {
public:
    // The status bar text of a failed autosave, shown once until one succeeds again.
    static const char* const FailedText;
    static const char* const RecoveryQuestion;

    AutosaveController(TVardelApplication& app, std::string folderPath);
    // A clean end: the autosave is removed and the folder's lock let go.
    ~AutosaveController() override;
    AutosaveController(const AutosaveController&) = delete;
    AutosaveController& operator=(const AutosaveController&) = delete;

    // Asks about each autosave left by a program that is no longer running,
    // newest first; Yes loads it as a modified song under its old path and
    // ends the questions. True when a song was taken back.
    bool OfferRecovery();
    void SetMinutes(int minutes);
    int Minutes() const { return minutes; }
    // The song's content changed.
    void SongChanged() { ++changes; }
    // The song on disk or a new song matches what the user has: no autosave.
    void SongSaved();
    // The timer's work: an autosave when the song is modified and changed since the last one.
    void Tick();
    // Until the worker is idle and its outcome shown (for tests and the end).
    void Wait();
    bool Available() const { return saver != nullptr; }
    const std::string& File() const;

private:
    void Finished(bool written, bool ok);
    bool Recover(AutosaveOrphan& orphan);

    TVardelApplication& app;
    AutosaveFolder folder;
    std::unique_ptr<Autosaver> saver;
    QTimer timer;
    int minutes = 0;
    uint64_t changes = 0;
    uint64_t savedChanges = 0;   // the change count the autosave file (or the song file) holds
    uint64_t writingChanges = 0; // the change count of the autosave being written
    bool failureShown = false;
};
