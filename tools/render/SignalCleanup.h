#pragma once

#include <filesystem>

/**
    What an interrupted run leaves: nothing of its own. SIGINT, SIGTERM and SIGHUP remove the
    temporary files and the folders the run made, then end the tool as the signal would have
    (exit status 130, 143, 129 in a shell). The handler only unlinks and removes paths stored in
    advance, which is safe at any moment a signal may come.
*/
namespace SignalCleanup
{
    /** Catches the signals, except any the tool was started with ignored (nohup), and ignores
        SIGXFSZ so that a file-size limit shows as a failed write rather than a killed process. */
    void install();

    /** Has a file or (empty) folder removed if a signal ends the run; a ticket for forget(). */
    int removeOnSignal (const std::filesystem::path& path, bool isFolder);

    /** No longer removes what the ticket names. */
    void forget (int ticket);

    /**
        While one exists a signal waits instead of ending the run, so that a replacement in
        progress is either finished or undone first. A waiting signal is acted on when it goes.
    */
    class Deferral
    {
    public:
        Deferral();
        ~Deferral();

        /** True once a signal waits: the holder should undo what it did and let go. */
        bool signalWaiting() const;

        Deferral (const Deferral&) = delete;
        Deferral& operator= (const Deferral&) = delete;
    };
}
