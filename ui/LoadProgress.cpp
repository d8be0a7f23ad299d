#include "LoadProgress.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {
// The boxes get what has been listed after each such part of the file, so
// that little waits outside them and they can make room for the rest early.
constexpr std::uint64_t HandOverBytes = 1024 * 1024;

QString Megabytes(std::uint64_t bytes)
{
    return QLocale().toString(static_cast<double>(bytes) / 1e6, 'f', 1);
}
} // namespace

TLoadProgress::TLoadProgress(QWidget& window, const QString& fileName,
    std::function<void(double share)> handOver, TLongTaskTiming timing)
    : name_(QFileInfo(fileName).fileName()), handOver_(std::move(handOver)), task_(window, std::move(timing))
{
}

TLoadProgress::~TLoadProgress() = default;

bool TLoadProgress::Continue(std::uint64_t done, std::uint64_t size)
{
    const double share = size > 0 ? static_cast<double>(done) / static_cast<double>(size) : -1.0;
    if (done >= handedOver_ + HandOverBytes) {
        handedOver_ = done;
        handOver_(std::max(share, 0.0));
    }
    return task_.Continue(share, [&] {
        return size > 0 ? QStringLiteral("Lecture de « %1 »\n%2 Mo lus sur %3 Mo")
                              .arg(name_, Megabytes(done), Megabytes(size))
                        : QStringLiteral("Lecture de « %1 »\n%2 Mo lus").arg(name_, Megabytes(done));
    });
}
