/*
 * Sets up the Qt application and carries exceptions from handlers to a message box. An exception
 * caught in notify goes to Fail, which passes it to the registered sink or, with none registered,
 * queues ShowFailure on the event loop. ShowFailure rethrows it to pick the box by its type. The
 * sink is a single slot shared by the whole process, tagged with its owner.
 */
#include "platform/Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <new>
#include <stdexcept>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The icon lives in this library; naming it here keeps the linker from
    // leaving it out of the program.
    Q_INIT_RESOURCE(cfgview);
    setApplicationName(QStringLiteral("cfgview"));
    setApplicationVersion(QStringLiteral(CFGVIEW_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/cfgview/cfgview.ico")));
    UseLanguageOf(QLocale());
}

void TApplication::UseLanguageOf(const QLocale& locale)
{
    // Both come out before loading, so a language without a translation file shows the source
    // texts, not those of the language used before.
    removeTranslator(&qtTranslator_);
    removeTranslator(&editorTranslator_);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        installTranslator(&qtTranslator_);
    if (editorTranslator_.load(locale, QStringLiteral("qscintilla"), QStringLiteral("_"), folder))
        installTranslator(&editorTranslator_);
}

namespace {
struct TFailureSink {
    const void* Owner = nullptr;
    std::function<void(std::exception_ptr)> Show;
};

TFailureSink& FailureSink()
{
    static TFailureSink sink;
    return sink;
}
} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Fail(std::current_exception());
    }
    return false;
}

void TApplication::ShowFailuresThrough(const void* owner, std::function<void(std::exception_ptr)> sink)
{
    FailureSink() = {owner, std::move(sink)};
}

void TApplication::StopShowingFailuresThrough(const void* owner)
{
    // An owner that leaves after another has registered must not clear the newer sink.
    if (FailureSink().Owner == owner)
        FailureSink() = {};
}

void TApplication::Fail(std::exception_ptr failure)
{
    // The sink runs at once, still inside the failed handler, so it has to put off any modal box
    // itself.
    if (FailureSink().Show) {
        FailureSink().Show(std::move(failure));
        return;
    }
    if (QCoreApplication* application = instance())
        QMetaObject::invokeMethod(
            application, [failure] { ShowFailure(failure, activeWindow()); }, Qt::QueuedConnection);
}

void TApplication::ShowFailure(std::exception_ptr failure, QWidget* over)
{
    const auto error = [over](const QString& message) {
        QMessageBox::critical(over, applicationName(), message);
    };
    try {
        // Handlers go from derived to base: TNotice is a TShownError, and a std::exception handler
        // placed earlier would take them all.
        std::rethrow_exception(std::move(failure));
    } catch (const std::bad_alloc&) {
        error(QStringLiteral("Mémoire insuffisante."));
    } catch (const TBoxFull&) {
        error(QStringLiteral("Fichier trop grand pour être montré en entier."));
    } catch (const TNotice& notice) {
        QMessageBox::information(over, applicationName(), notice.Message);
    } catch (const TShownError& shown) {
        error(shown.Message);
    } catch (const std::exception& other) {
        error(QString::fromLocal8Bit(other.what()));
    } catch (...) {
        error(QStringLiteral("Erreur inconnue."));
    }
}
