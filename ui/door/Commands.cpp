/*
 * Holds one table of the main window's keys and derives two texts from it, the French list for F1
 * and the English lines for --help. Both texts walk the table through the same accessor, so a new
 * row shows up in both, at the same place. The table is built on first use and never changes
 * afterwards.
 */
#include "door/Commands.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
// Qt marks keypad keys with a modifier of their own, so Ctrl with the keypad's + is not equal to
// Ctrl with the main +; the zoom rows list both.
constexpr Qt::KeyboardModifiers CtrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;

QKeyCombination Plain(Qt::Key key)
{
    return QKeyCombination(key);
}

std::vector<TWindowCommand> MakeCommands()
{
    using enum TCommandAction;
    // Row order is the order of both texts. An Ask row names its request kind; Zoom and Quit rows
    // leave it empty, so check the action before reading the kind.
    return {
        {Ask, TRequest::Open, {{Ctrl | Qt::Key_O}}, "Ctrl+O : ouvrir un fichier", "Ctrl+O", "open a file"},
        {Ask, TRequest::ShowFind, {{Ctrl | Qt::Key_F}}, "Ctrl+F : rechercher", "Ctrl+F", "find"},
        {Ask, TRequest::FindNext, {{Plain(Qt::Key_F3)}}, "F3 : suivant", "F3", "next match"},
        {Ask, TRequest::FindPrevious, {{Shift | Qt::Key_F3}}, "Maj+F3 : précédent", "Shift+F3",
            "previous match"},
        {Ask, TRequest::ShowGoTo, {{Ctrl | Qt::Key_G}}, "Ctrl+G : aller à une ligne ou une adresse", "Ctrl+G",
            "go to a line or an address"},
        {Ask, TRequest::Reload, {{Plain(Qt::Key_F5)}}, "F5 : recharger", "F5", "reload"},
        {Ask, TRequest::Print, {{Ctrl | Qt::Key_P}}, "Ctrl+P : imprimer", "Ctrl+P", "print (or make a PDF)"},
        // Ctrl with + or = (where + needs Shift) and -, on the main keys or
        // the keypad.
        {Zoom, std::nullopt,
            {{Ctrl | Qt::Key_Plus, 1}, {Ctrl | Qt::Key_Equal, 1}, {CtrlKeypad | Qt::Key_Plus, 1},
                {Ctrl | Qt::Key_Minus, -1}, {CtrlKeypad | Qt::Key_Minus, -1}},
            "Ctrl++ et Ctrl+- : zoom", "Ctrl++ Ctrl+-", "zoom the boxes in and out"},
        {Zoom, std::nullopt, {{Ctrl | Qt::Key_0, 0}, {CtrlKeypad | Qt::Key_0, 0}}, "Ctrl+0 : taille normale",
            "Ctrl+0", "the boxes' stored size"},
        {Ask, TRequest::Compare, {{Ctrl | Qt::Key_D}}, "Ctrl+D : comparer avec…", "Ctrl+D",
            "compare with reference files by address"},
        {Ask, TRequest::NextDifference, {{Plain(Qt::Key_F8)}}, "F8 : différence suivante", "F8",
            "next difference"},
        {Ask, TRequest::PreviousDifference, {{Shift | Qt::Key_F8}}, "Maj+F8 : différence précédente",
            "Shift+F8", "previous difference"},
        // From the window as from the progress dialog, which does not keep
        // the keyboard to itself.
        {Ask, TRequest::Stop, {{Plain(Qt::Key_Escape)}}, "Échap : arrêter", "Escape",
            "stop a load, a search, a comparison or a print"},
        {Quit, std::nullopt, {{Ctrl | Qt::Key_Q}}, "Ctrl+Q : quitter", "Ctrl+Q", "quit"},
        {Ask, TRequest::ShowKeys, {{Plain(Qt::Key_F1)}}, "F1 : cette liste", "F1", "list every key"},
    };
}
} // namespace

std::span<const TWindowCommand> WindowCommands()
{
    // Static, so the span returned stays valid after the call; a local vector would leave it
    // dangling.
    static const std::vector<TWindowCommand> commands = MakeCommands();
    return commands;
}

QString KeyListText()
{
    QStringList lines;
    for (const TWindowCommand& command : WindowCommands())
        lines << QString::fromUtf8(command.Listed);
    // Newlines go only between lines, with none after the last, unlike the --help text.
    return lines.join(QLatin1Char('\n'));
}

std::string HelpKeyLines()
{
    // As the options are: the words from the 26th column.
    constexpr std::size_t Words = 25;
    std::string lines;
    for (const TWindowCommand& command : WindowCommands()) {
        std::string line = "  ";
        line += command.HelpKeys;
        // Pads, never cuts: "  Ctrl+O" grows from 8 characters to 25, while a name already 25 long
        // would grow to 26, keeping one space before the words. It counts bytes, so key names must
        // stay ASCII to align.
        line.resize(std::max(line.size() + 1, Words), ' ');
        line += command.HelpWords;
        lines += line;
        lines += '\n';
    }
    return lines;
}
