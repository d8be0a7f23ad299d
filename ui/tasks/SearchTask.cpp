#include "tasks/SearchTask.h"

TSearchTask::TSearchTask(
    QWidget& window, TLongTaskTiming timing, TMemo& memo, const QString& text, bool matchCase, bool down)
    : TLongTask(window, std::move(timing)), memo_(memo), search_(memo.StartSearch(text, matchCase, down))
{
}

TLongTask::TStep TSearchTask::Step(TClock::time_point until)
{
    if (Stopped())
        return TStep::Done;
    memo_.SearchOn(search_, [&] { return Now() < until; });
    return search_.Ended ? TStep::Done : TStep::More;
}

double TSearchTask::Share() const
{
    return memo_.SearchShare(search_);
}

QString TSearchTask::Label() const
{
    return QStringLiteral("Recherche de « %1 »").arg(search_.Text);
}
