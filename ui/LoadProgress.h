#pragma once

#include "LongTask.h"
#include "ReadProgress.h"

#include <QString>

#include <functional>

class QWidget;

// The window's side of a load. As the file is read it hands what has been
// listed to the boxes and keeps the window painting; a load still running
// after a moment shows, over the window, how much of the file has been read,
// with a button that stops the load.
class TLoadProgress final : public TReadProgress {
public:
    // `handOver` gives the boxes what has been listed, with the share of the
    // file read so far (0 when its size is not known).
    TLoadProgress(QWidget& window, const QString& fileName, std::function<void(double share)> handOver,
        TLongTaskTiming timing = {});
    ~TLoadProgress() override;
    TLoadProgress(const TLoadProgress&) = delete;
    TLoadProgress& operator=(const TLoadProgress&) = delete;

    bool Continue(std::uint64_t done, std::uint64_t size) override;

private:
    QString name_; // the file's, without its folder
    std::function<void(double)> handOver_;
    std::uint64_t handedOver_ = 0; // bytes of the file, when the boxes were last given lines
    TLongTask task_;
};
