#include "SignalCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#if _WIN32
 #include <direct.h>
 #include <io.h>
 #include <wchar.h>
#else
 #include <unistd.h>
#endif

namespace SignalCleanup
{
namespace
{
    using Character = std::filesystem::path::value_type;

    struct Entry
    {
        std::atomic<const Character*> path { nullptr };
        bool isFolder = false;
    };

    // Fixed storage: the handler must not allocate or take locks. More folders than this are
    // made only for absurdly deep paths; those beyond it stay behind after a signal.
    std::array<Entry, 1024> entries;
    std::atomic<int> numEntries { 0 };
    std::vector<std::unique_ptr<Character[]>> texts;   // the paths the entries point to, for the tool's lifetime

    // 0: a signal ends the run at once; -1: signals wait; above 0: the signal that waits.
    std::atomic<int> state { 0 };
    constexpr int deferring = -1;

    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<const Character*>::is_always_lock_free);

    void removeEverything()
    {
        const auto count = numEntries.load();

        for (int i = 0; i < count; ++i)
            if (const auto* path = entries[(size_t) i].path.load(); path != nullptr && ! entries[(size_t) i].isFolder)
               #if _WIN32
                _wunlink (path);
               #else
                unlink (path);
               #endif

        // Deepest first: folders were made from the outside in.
        for (int i = count; --i >= 0;)
            if (const auto* path = entries[(size_t) i].path.load(); path != nullptr && entries[(size_t) i].isFolder)
               #if _WIN32
                _wrmdir (path);
               #else
                rmdir (path);
               #endif
    }

    [[noreturn]] void endRun (int signalNumber)
    {
        removeEverything();

       #if ! _WIN32
        // Ending by the signal itself lets the parent see how the tool ended.
        std::signal (signalNumber, SIG_DFL);
        sigset_t set;
        sigemptyset (&set);
        sigaddset (&set, signalNumber);
        pthread_sigmask (SIG_UNBLOCK, &set, nullptr);
        raise (signalNumber);
       #endif

        _exit (128 + signalNumber);
    }

    void handleSignal (int signalNumber)
    {
        auto expected = deferring;

        if (state.compare_exchange_strong (expected, signalNumber) || expected > 0)
            return;

        endRun (signalNumber);
    }

    void catchUnlessIgnored (int signalNumber)
    {
       #if _WIN32
        if (std::signal (signalNumber, handleSignal) == SIG_IGN)
            std::signal (signalNumber, SIG_IGN);
       #else
        struct sigaction previous {};

        if (sigaction (signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            return;

        struct sigaction action {};
        action.sa_handler = handleSignal;
        action.sa_flags = SA_RESTART;
        sigfillset (&action.sa_mask);
        sigaction (signalNumber, &action, nullptr);
       #endif
    }
}

void install()
{
    catchUnlessIgnored (SIGINT);
    catchUnlessIgnored (SIGTERM);

   #if ! _WIN32
    catchUnlessIgnored (SIGHUP);
    std::signal (SIGXFSZ, SIG_IGN);
   #endif
}

int removeOnSignal (const std::filesystem::path& path, bool isFolder)
{
    const auto index = numEntries.load();

    if (index >= (int) entries.size())
        return -1;

    const auto& native = path.native();
    auto text = std::make_unique<Character[]> (native.size() + 1);
    std::copy (native.begin(), native.end(), text.get());
    text[native.size()] = 0;

    texts.push_back (std::move (text));

    auto& entry = entries[(size_t) index];
    entry.isFolder = isFolder;
    entry.path.store (texts.back().get());
    numEntries.store (index + 1);
    return index;
}

void forget (int ticket)
{
    if (ticket >= 0 && ticket < numEntries.load())
        entries[(size_t) ticket].path.store (nullptr);
}

Deferral::Deferral()
{
    state.store (deferring);
}

Deferral::~Deferral()
{
    if (const auto waiting = state.exchange (0); waiting > 0)
        endRun (waiting);
}

bool Deferral::signalWaiting() const
{
    return state.load() > 0;
}
}
