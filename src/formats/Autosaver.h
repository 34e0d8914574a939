#pragma once
#include "formats/AutosaveFile.h"
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class VDLFile;

// Writes the autosave of one program. Save takes the song's file image on the
// calling thread, which must be the thread that edits the song: the events are
// copied into one buffer without holding the song lock (the engine's timer is
// never held up; nobody else changes them meanwhile). The file is written on a
// worker thread with the crash-safe writer, so a
// failed write (a full disk) leaves the previous autosave as it was. At most
// one job waits: a newer Save or Remove replaces one that has not started.
class Autosaver {
public:
    struct Outcome {
        enum class Kind { Written, Removed } kind = Kind::Written;
        bool ok = false;
    };
    // Called on the worker thread after each job.
    using Finished = std::function<void(const Outcome&)>;

    explicit Autosaver(std::string file, Finished finished = {});
    Autosaver(const Autosaver&) = delete;
    Autosaver& operator=(const Autosaver&) = delete;
    // Runs the job that waits (a Remove at a clean end must happen), then stops.
    ~Autosaver();

    // The song's image and info for the worker. False when the image cannot be
    // made (out of memory); nothing is queued then.
    bool Save(VDLFile& song, const AutosaveInfo& info);
    // Remove the autosave after any write queued before.
    void Remove();
    // Until no job waits or runs.
    void Wait();
    const std::string& File() const { return file; }

private:
    struct Job {
        Outcome::Kind kind = Outcome::Kind::Written;
        std::vector<uint8_t> header;
        std::vector<uint8_t> song;
    };
    void Queue(Job job);
    void Run();
    bool Write(const Job& job) const;

    const std::string file;
    const Finished finished;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Job> next;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};
