#pragma once
// A private JACK server with the dummy driver for device tests and benchmarks,
// and MIDI endpoints to talk to the program's ports through it.
//
// One such server runs on the machine at a time (test processes of every
// checkout queue for it on a file lock); its name is fixed per user, so the
// registry entry a killed server leaves behind is taken over by the next one
// instead of piling up. JACK_DEFAULT_SERVER points the process's clients at it;
// the server dies with the test process even when that crashes (PDEATHSIG).
//
// Every client here checks that it really connected before it opens a port,
// and throws with the server's log when it did not, so a server that stops
// taking clients fails the test with a message instead of crashing it.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class JackServer {
public:
    struct Options {
        // -R: the realtime dummy driver keeps its clock; without it the clock
        // slips on loaded machines and messages can be lost.
        bool realtime = true;
        int sampleRate = 48000;
        // A JACK MIDI port carries a fixed number of bytes per cycle (about
        // 32 KiB of events with their headers here) and drops the rest, so a
        // shorter period carries more per second.
        int period = 256;
        // Bounds for a loaded machine: starting a server and its first client
        // can take seconds there.
        int startTimeoutMs = 60000;
        // How long to wait for the machine's JACK test slot (below the test
        // timeout, so a long wait fails with this message).
        int busyTimeoutMs = 240000;
    };

    JackServer() : JackServer(Options {}) {}
    explicit JackServer(const Options& options)
    {
        name = "vardel-test-" + std::to_string(::getuid());
        logPath = "/tmp/" + name + "-" + std::to_string(::getpid()) + ".log";
        // JACK servers that start or run side by side trip over each other's
        // entries in the shared registry (clients then fail to connect), so
        // one server runs on the machine at a time: other test processes wait.
        if (!TakeMachineLock(options.busyTimeoutMs)) {
            error = "another JACK test server held the machine lock too long";
            return;
        }
        // JACK allows only a few servers on a machine at once; when servers
        // started elsewhere hold them all, wait for one to finish.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.busyTimeoutMs);
        Options attempt = options;
        for (int round = 0;; ++round) {
            Start(attempt);
            if (running) {
                current = this;
                return;
            }
            // A server killed with its test process may still be going away
            // under the same name: wait for it.
            if (error.find("already") != std::string::npos && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                continue;
            }
            if (error.find("Too many servers") != std::string::npos && std::chrono::steady_clock::now() < deadline) {
                // Servers that were killed leave their entries in the shared
                // registry, and JACK then counts them as running for good. With
                // the machine lock held and no jackd alive, they are all stale.
                if (round == 0 && !AnyJackdRunning()) {
                    RemoveStaleJackState();
                    continue;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200 + (::getpid() * 37 + round * 101) % 500));
                continue;
            }
            if (attempt.realtime) {
                // Where realtime scheduling is not allowed (some CI containers),
                // the server may refuse to start with -R: run without it.
                attempt.realtime = false;
                continue;
            }
            return;
        }
    }
    ~JackServer()
    {
        if (current == this)
            current = nullptr;
        Stop();
        if (lockFd >= 0)
            ::close(lockFd); // releases the machine lock
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool Running() const { return running; }
    const std::string& Name() const { return name; }
    std::string Log() const
    {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const std::string& Error() const { return error; }
    // The log of the server this process runs, for failure messages.
    static std::string CurrentLog() { return current ? current->Log() : std::string("(no JACK server running)"); }

    void Stop()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 100 && !gone; ++i) {
                gone = ::waitpid(pid, &status, WNOHANG) == pid;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!gone) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            pid = -1;
        }
        running = false;
        ::unlink(logPath.c_str());
    }

    static bool AnyJackdRunning()
    {
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return true;
        bool found = false;
        while (dirent* entry = ::readdir(proc)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "jackd" || name == "jackdbus") {
                found = true;
                break;
            }
        }
        ::closedir(proc);
        return found;
    }

    // The shared-memory registry, segments and semaphores of JACK servers that
    // are gone. Only called with the machine lock held (no test server of any
    // checkout is starting or running then) and no jackd process alive.
    static void RemoveStaleJackState()
    {
        DIR* shm = ::opendir("/dev/shm");
        if (!shm)
            return;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(shm)) {
            const std::string name = entry->d_name;
            if (name.rfind("jack-", 0) == 0 || name.rfind("jack_sem.", 0) == 0)
                names.push_back(name);
        }
        ::closedir(shm);
        for (const auto& name : names)
            ::unlink(("/dev/shm/" + name).c_str());
        std::system("rm -rf /dev/shm/jack_db-*");
    }

    // True once a client has connected to the server and opened a port on it.
    // The probe runs in a child process: a client that connects while the
    // server is still coming up can crash inside libjack's own thread, and
    // that must not take the test process with it. The test's clients are
    // only made after a probe got through.
    static bool AcceptsClients(int timeoutMs = 20000)
    {
        const pid_t child = ::fork();
        if (child < 0)
            return ProbeHere();
        if (child == 0)
            ::_exit(ProbeHere() ? 0 : 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) != child) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Connects an RtMidi JACK object to the server (the JACK backend connects
    // lazily, on the first port count, or in the constructor of an input). Any
    // error reported on the way means no client: its ports must not be opened
    // then (they would be registered on a null client). `why` gets the reason;
    // the port keeps reporting its errors into it, so it must outlive the port.
    template <class Port>
    static bool ConnectClient(Port& port, std::string& why)
    {
        port.setErrorCallback(NoteError, &why);
        why.clear();
        (void)port.getPortCount();
        return why.empty();
    }
    template <class Port>
    static bool OpenVirtual(Port& port, const std::string& portName, std::string& why)
    {
        why.clear();
        port.openVirtualPort(portName);
        return why.empty();
    }

private:
    static bool ProbeHere()
    {
        std::string why; // outlives the probe: its error callback writes here
        try {
            RtMidiOut probe(RtMidi::UNIX_JACK, "vardel probe");
            return ConnectClient(probe, why) && OpenVirtual(probe, "probe", why);
        } catch (const RtMidiError&) {
            return false;
        }
    }

    static void NoteError(RtMidiError::Type, const std::string& text, void* why)
    {
        auto& reason = *static_cast<std::string*>(why);
        reason += (reason.empty() ? "" : "; ") + text;
    }

    bool TakeMachineLock(int timeoutMs)
    {
        lockFd = ::open("/tmp/vardel-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lockFd < 0)
            return true; // no lock to be had: run anyway
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(lockFd);
                lockFd = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    void Start(const Options& options)
    {
        error.clear();
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string rate = std::to_string(options.sampleRate);
        const std::string period = std::to_string(options.period);
        std::vector<std::string> args = {"jackd", "-n", name, options.realtime ? "-R" : "-r", "-t", "10000", "-d",
            "dummy", "-r", rate, "-p", period};
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0) {
            error = "fork failed";
            return;
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
                ::close(log);
            }
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execvp("jackd", argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.startTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                error = "jackd exited:\n" + Log();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (AcceptsClients()) {
                running = true;
                return;
            }
        }
        error = "jackd did not accept clients in time:\n" + Log();
        Stop();
    }

    std::string name;
    std::string logPath;
    std::string error;
    pid_t pid = -1;
    int lockFd = -1;
    bool running = false;
    static inline JackServer* current = nullptr;
};

// A test client that could not connect: the reason and the server's log.
inline std::runtime_error JackClientFailed(const std::string& client, const std::string& why)
{
    return std::runtime_error(
        "JACK client '" + client + "' could not connect (" + why + "); server log:\n" + JackServer::CurrentLog());
}

// The full JACK name of a port whose client name starts with `client` and whose
// port is `port` (JACK may append "-01" to a client name), among `names`.
inline int FindJackPort(const std::vector<std::string>& names, const std::string& client, const std::string& port)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.rfind(client, 0) == 0 && name.size() > port.size() + 1
            && name.compare(name.size() - port.size() - 1, std::string::npos, ":" + port) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// A new JACK connection takes effect a process cycle or more after it is
// made, and what is sent before is lost. Sends a probe until one arrives
// (within a bound that leaves a loaded machine plenty of time).
template <class Send, class Arrived>
bool WaitUntilConnected(Send sendProbe, Arrived arrived, int timeoutMs = 60000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        sendProbe();
        if (arrived(100))
            return true;
    }
    return false;
}

inline std::vector<std::string> JackPortNames(bool destinations)
{
    std::vector<std::string> names;
    std::string why;
    try {
        if (destinations) {
            RtMidiOut lister(RtMidi::UNIX_JACK, "vardel lister");
            if (!JackServer::ConnectClient(lister, why))
                throw JackClientFailed("vardel lister", why);
            for (unsigned i = 0; i < lister.getPortCount(); ++i)
                names.push_back(lister.getPortName(i));
        } else {
            RtMidiIn lister(RtMidi::UNIX_JACK, "vardel lister");
            if (!JackServer::ConnectClient(lister, why))
                throw JackClientFailed("vardel lister", why);
            for (unsigned i = 0; i < lister.getPortCount(); ++i)
                names.push_back(lister.getPortName(i));
        }
    } catch (const RtMidiError&) {
    }
    return names;
}

inline std::string UniqueClientName(const std::string& stem)
{
    static std::atomic<int> serial {0};
    return stem + " " + std::to_string(serial++);
}

// The test endpoints below are JACK clients of their own rather than RtMidi
// objects: RtMidi unregisters its port while its client is still active, and
// under load JACK's process thread then crashes inside the library. These
// clients deactivate before they close, and check every handle JACK returns.
class JackEndpoint {
public:
    JackEndpoint(const JackEndpoint&) = delete;
    JackEndpoint& operator=(const JackEndpoint&) = delete;

protected:
    JackEndpoint(const std::string& stem, const char* port, unsigned long flags)
        : requested(UniqueClientName(stem)), portName(port), isInput((flags & JackPortIsInput) != 0)
    {
        jack_status_t status {};
        client = jack_client_open(requested.c_str(), JackNoStartServer, &status);
        if (!client)
            throw JackClientFailed(requested, "jack_client_open status 0x" + Hex(status));
        this->port = jack_port_register(client, port, JACK_DEFAULT_MIDI_TYPE, flags, 0);
        if (!this->port) {
            jack_client_close(client);
            throw JackClientFailed(requested, "jack_port_register failed");
        }
    }
    // Called by the derived constructor once its state is ready for the
    // process callback.
    void Activate(JackProcessCallback process, void* self)
    {
        jack_set_xrun_callback(client, &JackEndpoint::CountXrun, this);
        if (jack_set_process_callback(client, process, self) != 0 || jack_activate(client) != 0) {
            jack_client_close(client);
            client = nullptr;
            throw JackClientFailed(requested, "the client could not be activated");
        }
        active = true;
    }
    // Called by the derived destructor: no process callback runs afterwards.
    void Close()
    {
        if (!client)
            return;
        if (active)
            jack_deactivate(client);
        jack_client_close(client); // unregisters the port with a quiet client
        client = nullptr;
    }
    std::string ClientName() const { return client ? jack_get_client_name(client) : requested; }
    // This endpoint's port among the MIDI system's destinations (an input
    // port) or sources (an output port): its index, -1 when absent, and its
    // full name, empty when absent.
    int PortIndex() const { return FindJackPort(JackPortNames(isInput), ClientName(), portName); }
    std::string PortName() const
    {
        auto names = JackPortNames(isInput);
        const int index = FindJackPort(names, ClientName(), portName);
        return index < 0 ? std::string() : names[static_cast<size_t>(index)];
    }

    static int CountXrun(void* self)
    {
        static_cast<JackEndpoint*>(self)->xruns.fetch_add(1);
        return 0;
    }

    static std::string Hex(unsigned value)
    {
        std::ostringstream text;
        text << std::hex << value;
        return text.str();
    }

    // Xruns the server reported to this client: cycles that ran late, in
    // which JACK may have lost what a client wrote.
    int Xruns() const { return xruns.load(); }

    std::string requested;
    std::string portName;
    bool isInput;
    std::atomic<int> xruns {0};
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    bool active = false;
};

// A MIDI destination on the server: collects every message that arrives.
class JackMidiReceiver : private JackEndpoint {
public:
    explicit JackMidiReceiver(const std::string& stem = "vtest receiver") : JackEndpoint(stem, "in", JackPortIsInput)
    {
        Activate(&JackMidiReceiver::Process, this);
    }
    ~JackMidiReceiver() { Close(); }
    using JackEndpoint::Xruns;

    // The index of this destination among the output devices, -1 if absent.
    int DeviceIndex() const { return PortIndex(); }
    std::string DeviceName() const { return PortName(); }

    // Waits until at least `count` messages arrived or the timeout passed (a
    // bound for a loaded machine; what arrives in time returns at once).
    std::vector<std::vector<unsigned char>> WaitFor(size_t count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> guard(mutex);
        arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return messages.size() >= count; });
        return messages;
    }
    // What arrived after waiting `quietMs` for more.
    std::vector<std::vector<unsigned char>> Settle(int quietMs = 300)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.clear();
    }

    // The connection probe the tests send: active sensing, which nothing else
    // sends to a receiver.
    static constexpr unsigned char ProbeByte = 0xFE;

    // Waits until `send` (which sends the probe to this receiver) gets
    // through, then forgets the probes.
    template <class Send>
    bool WaitUntilConnected(Send send)
    {
        const bool connected = ::WaitUntilConnected(send, [this](int ms) { return !WaitFor(1, ms).empty(); });
        // Probes sent before the one that arrived may still be on their way
        // on a loaded machine: from now on they are dropped on arrival.
        {
            std::lock_guard<std::mutex> guard(mutex);
            dropProbes = true;
            messages.clear();
        }
        return connected;
    }

private:
    // On JACK's process thread (a test may allocate there).
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* receiver = static_cast<JackMidiReceiver*>(self);
        void* buffer = jack_port_get_buffer(receiver->port, frames);
        if (!buffer)
            return 0;
        const uint32_t count = jack_midi_get_event_count(buffer);
        if (count == 0)
            return 0;
        {
            std::lock_guard<std::mutex> guard(receiver->mutex);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                    continue;
                if (receiver->dropProbes && event.size == 1 && event.buffer[0] == ProbeByte)
                    continue;
                receiver->messages.emplace_back(event.buffer, event.buffer + event.size);
            }
        }
        receiver->arrived.notify_all();
        return 0;
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::vector<unsigned char>> messages;
    bool dropProbes = false;
};

// A MIDI source on the server, as a keyboard would be. Messages go out in
// order in the next process cycles, as many per cycle as the port carries.
class JackMidiSender : private JackEndpoint {
public:
    explicit JackMidiSender(const std::string& stem = "vtest sender") : JackEndpoint(stem, "out", JackPortIsOutput)
    {
        Activate(&JackMidiSender::Process, this);
    }
    ~JackMidiSender() { Close(); }
    using JackEndpoint::Xruns;

    int DeviceIndex() const { return PortIndex(); }
    std::string DeviceName() const { return PortName(); }
    void Send(std::vector<unsigned char> message)
    {
        std::lock_guard<std::mutex> guard(mutex);
        queue.push_back(std::move(message));
    }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* sender = static_cast<JackMidiSender*>(self);
        void* buffer = jack_port_get_buffer(sender->port, frames);
        if (!buffer)
            return 0;
        jack_midi_clear_buffer(buffer);
        std::lock_guard<std::mutex> guard(sender->mutex);
        while (!sender->queue.empty()) {
            const auto& message = sender->queue.front();
            if (jack_midi_event_write(buffer, 0, message.data(), message.size()) != 0)
                break; // the port is full for this cycle: the rest goes next time
            sender->queue.pop_front();
        }
        return 0;
    }

    std::mutex mutex;
    std::deque<std::vector<unsigned char>> queue;
};
