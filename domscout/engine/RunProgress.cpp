/*
 * Follows how far a run has come and puts it into one line of text. Each update adds a sample to a
 * sliding window; the rate comes from the window's two ends, and the time left from that rate. A
 * new run has to begin with Start or GoOn, which clear the old samples. There is no lock, so calls
 * from several threads need one outside.
 */
#include "engine/RunProgress.h"

#include "util/GroupedNumber.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// 5000 seconds give 1 hour and 1400 / 60 = 23 minutes; the seconds are dropped once there are
// hours.
QString DurationText(std::chrono::seconds left)
{
    const qint64 total = left.count();
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QCoreApplication::translate("RunProgress", "%1小时%2分").arg(hours).arg(minutes);
    if (minutes > 0)
        return QCoreApplication::translate("RunProgress", "%1分%2秒").arg(minutes).arg(seconds);
    return QCoreApplication::translate("RunProgress", "%1秒").arg(seconds);
}

} // namespace

void TRunProgress::Start(std::optional<int64_t> total, Clock::time_point now)
{
    GoOn(total, 0, now);
}

void TRunProgress::GoOn(std::optional<int64_t> total, int64_t alreadyDone, Clock::time_point now)
{
    total_ = total;
    done_ = alreadyDone;
    samples_.clear();
    samples_.push_back({now, alreadyDone}); // the rate counts this run's names only
}

void TRunProgress::Update(int64_t done, Clock::time_point now)
{
    done_ = done;
    samples_.push_back({now, done});
    // The front goes only when the sample after it is old enough to span the window. With samples
    // at 0, 4, 11 and 15 s, the first goes (15 - 4 = 11) and the second stays (15 - 11 = 4).
    while (samples_.size() > 2 && now - samples_[1].at >= kRateWindow)
        samples_.pop_front();
}

double TRunProgress::Rate() const
{
    if (samples_.size() < 2)
        return 0;
    const double seconds = std::chrono::duration<double>(samples_.back().at - samples_.front().at).count();
    // Two samples may carry the same time.
    if (seconds <= 0)
        return 0;
    return static_cast<double>(samples_.back().done - samples_.front().done) / seconds;
}

std::optional<std::chrono::seconds> TRunProgress::TimeLeft() const
{
    const double rate = Rate();
    if (!total_ || rate <= 0)
        return std::nullopt;
    const int64_t left = std::max<int64_t>(0, *total_ - done_);
    // Rounded up: 5 names at 2 per second show 3 seconds.
    return std::chrono::seconds(static_cast<int64_t>(std::ceil(static_cast<double>(left) / rate)));
}

QString TRunProgress::Text() const
{
    QString text = QCoreApplication::translate("RunProgress", "已查 ") + GroupedNumber(done_);
    if (total_)
        text += QStringLiteral(" / ") + GroupedNumber(*total_);
    text += QCoreApplication::translate("RunProgress", " · %1 个/秒").arg(GroupedNumber(std::llround(Rate())));
    if (const auto left = TimeLeft())
        text += QCoreApplication::translate("RunProgress", " · 剩余 ") + DurationText(*left);
    return text;
}
