#pragma once

#include "engine/MainThreadDispatcher.h"
#include "engine/RunConfig.h"
#include "engine/RunProgress.h"
#include "engine/RunState.h"

#include <QObject>
#include <QString>

#include <atomic>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class QTimer;
class TDM_Common;
class TCheckLoop;
class TDictionaryStream;
struct TRunContext;

// Starts, stops and ends search runs; owns the workers of the runs.
// Everything here runs on the main thread.
class TSearchControl : public QObject {
    Q_OBJECT

public:
    static constexpr int kProgressIntervalMs = 250;
    static constexpr int kCheckpointIntervalMs = 3000;

    explicit TSearchControl(TDM_Common &dm, QObject *parent = nullptr);
    // Ends the workers (see Shutdown); waits for any stuck in a system call.
    ~TSearchControl() override;

    // Starts a run over a copy of `config` (which the caller has validated):
    // reads the dictionary, then resets lists, counts and captions and starts
    // the workers. Anything that fails throws before anything has changed
    // (std::runtime_error whose text, UTF-8, says why).
    void StartSearch(const RunConfig &config);
    // Goes on with a run saved in a state file: `config` holds its rules (and
    // today's settings), `saved` where it stood. The lists are kept as they
    // are (the caller has restored them); `filed` names ("label.ext") whose
    // records are kept already are not asked again, wherever the state has
    // them. A dictionary that no longer holds what the saved run read is
    // refused (std::runtime_error, as StartSearch).
    void ResumeSearch(const RunConfig &config, const TRunState &saved, std::unordered_set<std::string> filed = {});

    // Keeps the state of every run in `path` (empty: none): written every few
    // seconds, and at its end when it was stopped; removed when it ended
    // with every name decided. A name is filed before the state that no
    // longer holds it is written, so after a crash none is lost.
    // A state that cannot be written ends the run (WriteFailed).
    void SetStateFile(const QString &path) { stateFile_ = path; }
    // Where the caller writes the records, kept in the state; the length
    // is that of the file once a batch's records are in it (the caller
    // tells it from its Batch handler, so that a state written after a
    // flush holds the length that flush reached).
    void SetRecordOutput(std::optional<TRunOutput> output) { output_ = std::move(output); }
    void RecordsReachedLength(int64_t length);
    // The caller could not write the records of names filed (standard
    // output, the record log): the run stops, and its state stays as last
    // written, so that a resumed run reports those names again.
    void RecordsFailed(const QString &path, int code);
    // A write of the run failed: it stops, and keeps no state from then on.
    bool WriteHasFailed() const { return writeFailed_; }
    // The state of the run under way (or the last one); of the drawn labels
    // those from `drawnFrom` on.
    TRunState CurrentState(size_t drawnFrom = 0) const;

    // Tells every worker to stop. Unless closing, the run is stopping until
    // its workers have ended: RunEnded(true) then follows.
    void Stop(bool closing);

    // For closing the program: stops every query, answers nothing more and
    // waits briefly for the loops. False while a call that cannot be cut (a
    // host name lookup) is still under way: the program may choose to end
    // without waiting for it.
    bool Shutdown();

    // The loops of the run still going.
    int32_t RunningThreads() const { return static_cast<int32_t>(loops_.size()); }
    bool IsRunning() const { return running_; }
    // The most names the run has in flight at once (the "workers" setting,
    // within the open-file limit).
    int32_t QueriesInFlight() const { return queriesInFlight_; }
    const TRunProgress &Progress() const { return progress_; }
    // Labels the run passed over because no registry could hold them.
    int64_t SkippedCount() const;
    // Every registry of the run (or the last one) with how it is doing, each
    // named by its server.
    TRegistryReports Registries() const;
    // The whois.ini entries the run started without: "[cn] whois_1 没有设置服务器".
    const std::vector<QString> &TableProblems() const { return tableProblems_; }

signals:
    // A stop was asked for; the run ends once its queries have.
    void Stopping();
    // The last worker of the run has ended. `stopped`: a stop asked for it.
    void RunEnded(bool stopped);
    // A few times a second during a run.
    void ProgressChanged(const QString &text);
    // The run's state or records could not be written to `path`; `code` is
    // the errno value. The run stops.
    void WriteFailed(const QString &path, int code);

private:
    // The server a lane of the run stands for: a shared service by its host, an extension by its whois server.
    QString ServerOf(const std::string &service) const;
    void LoopEnded(TCheckLoop *loop);
    // Whether a run's names found in a fresh zone file are taken without a
    // query (never for names asked again by hand).
    enum class TZoneUse { Prefilter, None };
    struct TPreparedRun;
    void RefuseWhileRunning() const;
    static std::unique_ptr<TDictionaryStream> OpenDictionary(const RunConfig &config);
    TPreparedRun Prepare(const RunConfig &config, TZoneUse zoneUse);
    void BeginNew(const RunConfig &config);
    void BeginResume(const RunConfig &config, const TRunState &saved, std::unordered_set<std::string> filed);
    void BeginRecheck(const RunConfig &config);
    void Launch(TPreparedRun prepared, std::optional<TDictionaryFingerprint> dictionary,
        const std::vector<std::string> &drawnLabels);
    void Checkpoint();
    void FailWrite(const QString &path, int code);
    void UpdateProgress();

    TDM_Common &dm_;
    TMainThreadDispatcher dispatcher_;
    std::shared_ptr<TRunContext> run_;
    std::vector<std::unique_ptr<TCheckLoop>> loops_; // the run's loops not yet ended
    int32_t queriesInFlight_ = 0;
    // Lookups that cannot be cut, still running for the run's loops.
    std::shared_ptr<std::atomic<int>> blockingCalls_ = std::make_shared<std::atomic<int>>(0);
    TRunProgress progress_;
    std::vector<QString> tableProblems_;
    int64_t decidedAtStart_ = 0; // names a run asking again finds decided already
    QTimer *progressTimer_;
    QTimer *checkpointTimer_;
    QString stateFile_;
    std::optional<TRunOutput> output_;
    std::optional<TDictionaryFingerprint> dictionary_; // the run's dictionary as it started
    std::string rulesJson_;                            // the run's rules as the state holds them
    std::string runId_;                                // ties the drawn labels' file to the state
    size_t drawnWritten_ = 0;                          // drawn labels the file beside the state holds
    bool running_ = false;
    bool stopping_ = false;
    bool shutDown_ = false;
    bool writeFailed_ = false;
};
