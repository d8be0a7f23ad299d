#pragma once

#include "platform/NamedFile.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <utility>
#include <variant>
#include <vector>

// What to look for, and how.
struct TSearch {
    QString Text;
    bool MatchCase = false;
    bool Down = true;
};

// Where to go: a line of the file, by its number, or an entry by its
// address, as it stands after "adresse = ".
struct TGoTo {
    enum TKind { Line, Address };
    TKind Kind = Line;
    QString Text;
};

// What the user, the system or the followed file asks of the window. Every
// way in makes one of these and hands it to the window's one door. A kind
// carries only its own data: a named file (LoadFile), named files
// (CompareWith), a search (Find), a place (GoTo) or a row
// (ChooseDifference); the others nothing.
class TRequest {
public:
    enum TKind {
        Open, // the button or Ctrl+O: the file dialog, then a load
        LoadFile, // a drop or the command line: a load of a named file
        Reload, // F5: each box keeps its caret and first shown entry where they still exist
        FileChanged, // the followed file has changed and settled
        ShowFind, // Ctrl+F
        FindNext, // F3: with the last search's settings, in the box last focused
        FindPrevious, // Shift+F3
        Find, // the find dialog's "Suivant"
        ShowGoTo, // Ctrl+G: the "Aller à" dialog, then the move
        GoTo, // a move to a line or an address
        Print, // Ctrl+P: the print dialog, then the printing
        Compare, // Ctrl+D: the file dialog for a reference, then the comparison
        CompareWith, // the command line: a comparison with named references
        ReferenceChanged, // the reference has changed and settled
        NextDifference, // F8: the focused box's caret to the next entry that differs
        PreviousDifference, // Shift+F8
        ChooseDifference, // a row chosen in the comparison's table
        PrintComparison, // Ctrl+P in the comparison's window
        ShowKeys, // F1: the list of the window's keys
        Close, // the window is being closed
        Stop, // Escape: stops the task that runs
    };

    // A request of a kind that carries nothing.
    TRequest(TKind kind) : Kind(kind) { }
    TRequest(TKind kind, TNamedFile file) : Kind(kind), data_(std::move(file)) { }
    TRequest(TKind kind, std::vector<TNamedFile> files) : Kind(kind), data_(std::move(files)) { }
    TRequest(TKind kind, TSearch search) : Kind(kind), data_(std::move(search)) { }
    TRequest(TKind kind, TGoTo place) : Kind(kind), data_(std::move(place)) { }
    TRequest(TKind kind, std::size_t row) : Kind(kind), data_(row) { }

    TKind Kind;
    // The kind's data; asked of a kind that has other data, or none, they
    // throw std::bad_variant_access, which the door shows as a failure.
    const TNamedFile& File() const { return std::get<TNamedFile>(data_); }
    const std::vector<TNamedFile>& Files() const { return std::get<std::vector<TNamedFile>>(data_); }
    const TSearch& Search() const { return std::get<TSearch>(data_); }
    const TGoTo& Place() const { return std::get<TGoTo>(data_); }
    std::size_t Row() const { return std::get<std::size_t>(data_); }

private:
    std::variant<std::monostate, TNamedFile, std::vector<TNamedFile>, TSearch, TGoTo, std::size_t> data_;
};

// What the window is doing when a request comes.
enum class TBusy {
    Idle,
    Task, // a load, a search or a printing runs, and the window goes on between its steps
    Dialog, // a request waits for the user in a modal dialog
};

// What becomes of a request.
enum class TDecision {
    Run, // now
    Wait, // after what is being done; the last request to wait is the one kept
    Replace, // stops the task, which says nothing more, and runs now
    Note, // looked at once after what is being done, however often it came
    Stop, // asks the running task to stop; its end comes as usual
    Drop, // nothing to do
};

// The one rule for a request that comes while the window is busy: a
// close or a load of a named file (a drop, F5) stops a task and takes its
// place, a change of the file or of the reference is looked at once
// afterwards, and everything else waits. A modal dialog belongs to the request that opened it and is
// never replaced: what comes meanwhile waits until it has been answered.
// Escape stops a task and nothing else.
constexpr TDecision Decide(TRequest::TKind kind, TBusy busy)
{
    if (kind == TRequest::Stop)
        return busy == TBusy::Task ? TDecision::Stop : TDecision::Drop;
    if (busy == TBusy::Idle)
        return TDecision::Run;
    switch (kind) {
    case TRequest::FileChanged:
    case TRequest::ReferenceChanged:
        return TDecision::Note;
    case TRequest::Close:
    case TRequest::LoadFile:
    case TRequest::Reload:
        return busy == TBusy::Task ? TDecision::Replace : TDecision::Wait;
    default:
        return TDecision::Wait;
    }
}
