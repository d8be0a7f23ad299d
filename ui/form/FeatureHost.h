#pragma once

#include "door/Request.h"
#include "tasks/LongTask.h"

#include <array>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;
class TLinkedBoxes;
class TMemo;

// What the window lends the features it holds (the comparison, find and go
// to, printing): its door, its boxes and the file it shows.
class TFeatureHost {
public:
    // Hands a request to the window's door; see TForm1::Ask.
    virtual TDecision Ask(const TRequest& request) = 0;
    // Hands the door a task that carries on the running request, and starts
    // it; `then` is what the request does once it has ended, unless it
    // failed or was replaced.
    virtual void Begin(std::unique_ptr<TLongTask> task, std::function<void()> then) = 0;
    // The window, which the dialogs and tasks belong to.
    virtual QWidget& Window() = 0;
    virtual const TLongTaskTiming& Timing() const = 0;
    virtual TLinkedBoxes& Linked() = 0;
    // Memo1, Memo2, Memo3.
    virtual std::array<TMemo*, 3> Boxes() const = 0;
    // The box that last had the focus, Memo1 when none had.
    virtual TMemo* Searched() const = 0;
    // The file shown, as the last load was asked for it; no name when none is.
    virtual const TNamedFile& Shown() const = 0;
    // Whether the boxes hold the whole file: not when its load was stopped
    // or failed, which leaves what was read.
    virtual bool ShownWhole() const = 0;
    // Lets the user choose the printer and the pages; false when they cancel.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;

protected:
    ~TFeatureHost() = default;
};
