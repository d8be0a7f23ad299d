/*
 * Sets up the program's identity and the translations of library texts, and turns exceptions into
 * a modal error box. Whatever notify or another catch block has caught goes to HandleException,
 * which sorts it by type and passes one message to ShowException.
 */
#include "Application.h"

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
    // Both come out first, so that a second call can change the language; where a load then fails,
    // that translator stays out and its texts appear untranslated.
    removeTranslator(&qtTranslator_);
    removeTranslator(&editorTranslator_);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        installTranslator(&qtTranslator_);
    if (editorTranslator_.load(locale, QStringLiteral("qscintilla"), QStringLiteral("_"), folder))
        installTranslator(&editorTranslator_);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return false;
}

void TApplication::HandleException()
{
    try {
        // Throws the current exception again so that its type picks the message; with none being
        // handled this would end the program. The std::exception handler must follow the three
        // before it, which all derive from it.
        throw;
    } catch (const std::bad_alloc&) {
        ShowException(QStringLiteral("Mémoire insuffisante."));
    } catch (const std::length_error&) {
        // A box that would hold more than it can.
        ShowException(QStringLiteral("Fichier trop grand pour être montré en entier."));
    } catch (const TShownError& error) {
        ShowException(error.Message);
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Erreur inconnue."));
    }
}

void TApplication::ShowException(const QString& message)
{
    QMessageBox::critical(activeWindow(), applicationName(), message);
}
