#pragma once

#include "ScriptedResolver.h"
#include "engine/DataModule.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// A data module over a throwaway data folder with the given whois.ini and
// settings file, a scripted resolver and the run control.
struct EngineHarness {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedResolver> resolver = std::make_shared<ScriptedResolver>();
    std::unique_ptr<TDM_Common> dm;
    std::unique_ptr<TSearchControl> control;
    std::unique_ptr<QSignalSpy> ended;

    EngineHarness(const std::string &whoisIni, const std::string &settings)
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
        WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")), settings);
        dm = std::make_unique<TDM_Common>(dir.path());
        dm->SetResolver(resolver);
        dm->SetRdapBootstrap({}); // no real RDAP service: a test names its own with an rdap= key
        control = std::make_unique<TSearchControl>(*dm);
        ended = std::make_unique<QSignalSpy>(control.get(), &TSearchControl::RunEnded);
    }

    ~EngineHarness()
    {
        control.reset();
        dm.reset();
    }

    // Serves the workers until `done` holds or the time is up.
    static bool WaitFor(const std::function<bool()> &done, int ms = 30000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    bool WaitForEnd(int ms = 30000)
    {
        return WaitFor([this] { return ended->count() > 0; }, ms);
    }

    // The run the window would start: the data module's lists and settings.
    RunConfig Config(RunMode mode) const
    {
        RunConfig config;
        config.mode = mode;
        config.wordList = dm->WordList();
        config.extensions = dm->Extensions();
        config.customChars = dm->CustomChars();
        dm->ApplySettings(config);
        return config;
    }
};

// A section for a private test server: its routes are trusted without
// canaries (the tests of canaries write their own sections).
inline std::string WhoisSection(const std::string &section, const std::string &server, const std::string &token)
{
    return "[" + section + "]\r\ncount=1\r\nwhois_0=" + server + "\r\ntoken_0=" + token + "\r\ncanary=none\r\n\r\n";
}

inline std::string Settings(int threads, bool fastCheck, const std::string &webHost)
{
    return "[Application]\r\nThreadCount=" + std::to_string(threads) + "\r\nRetryDelayMs=10\r\nFastCheck="
        + (fastCheck ? "1" : "0") + "\r\n[Net]\r\nWebWhoisHost=" + webHost + "\r\n";
}
