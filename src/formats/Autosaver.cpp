/*
 * Moves autosave writes and removals off the editing thread. Save and Remove build a Job and put
 * it in the single slot `next`; the worker takes it out, does the file work without the mutex and
 * reports the outcome. The mutex guards next, busy and stopping, with `wake` signalling new work
 * and `idle` a finished job.
 */
#include "formats/Autosaver.h"
#include "base/SafeFileWriter.h"
#include "formats/VDLFileIO.h"
#include <cerrno>
#include <new>
#include <unistd.h>

// The worker is the last member declared, so everything Run uses is already constructed when the
// thread starts.
Autosaver::Autosaver(std::string file, Finished finished)
    : file(std::move(file)), finished(std::move(finished)), worker([this] { Run(); })
{}

Autosaver::~Autosaver()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

bool Autosaver::Save(VDLFile& song, const AutosaveInfo& info)
{
    Job job;
    try {
        job.song = VDLFileIO::ToBytesFromEditingThread(song);
        job.header = AutosaveFile::EncodeHeader(info);
    } catch (const std::bad_alloc&) {
        return false;
    }
    job.kind = Outcome::Kind::Written;
    Queue(std::move(job));
    return true;
}

void Autosaver::Remove()
{
    Job job;
    job.kind = Outcome::Kind::Removed;
    Queue(std::move(job));
}

void Autosaver::Queue(Job job)
{
    {
        std::lock_guard lock(mutex);
        // Overwrites a job still waiting: after Save, Save, Remove in quick succession, perhaps
        // only the Remove runs.
        next = std::move(job);
    }
    wake.notify_all();
}

void Autosaver::Wait()
{
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return !busy && !next; });
}

void Autosaver::Run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || next.has_value(); });
        // A job still queued when stopping is set is run first; the loop ends on the next round,
        // with the slot empty.
        if (!next)
            break; // stopping with nothing left to do
        Job job = std::move(*next);
        next.reset();
        busy = true;
        // Without this, Save and Remove would block for as long as the disk takes.
        lock.unlock();
        Outcome outcome;
        outcome.kind = job.kind;
        if (job.kind == Outcome::Kind::Written)
            outcome.ok = Write(job);
        else
            outcome.ok = ::unlink(file.c_str()) == 0 || errno == ENOENT;
        job = Job(); // the image is freed before anyone is told
        if (finished)
            finished(outcome);
        lock.lock();
        // Cleared after the callback, so Wait also covers `finished`. A callback that called Wait
        // would therefore never return.
        busy = false;
        idle.notify_all();
    }
}

bool Autosaver::Write(const Job& job) const
{
    SafeFileWriter writer(file);
    return writer.Create() && writer.Write(job.header.data(), job.header.size())
        && writer.Write(job.song.data(), job.song.size()) && writer.Commit();
}
