#include "Application.h"

#include <QIcon>
#include <QMessageBox>

#include <new>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("cfgview"));
    setWindowIcon(QIcon(QStringLiteral(":/cfgview/cfgview.ico")));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowException(QStringLiteral("Mémoire insuffisante."));
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Erreur inconnue."));
    }
    return false;
}

void TApplication::ShowException(const QString& message)
{
    QMessageBox::critical(activeWindow(), applicationName(), message);
}
