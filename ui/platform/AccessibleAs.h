#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QString>

// Has assistive tools see every widget of class TWidget through an interface
// of class TInterface, made from the widget and `Arguments` (such as a role),
// in place of the one Qt or QScintilla would give it. Qt asks the installed
// factories by the class name of the object and of each class it derives
// from, the most derived first, so this one comes before theirs.
template<typename TWidget, typename TInterface, auto... Arguments>
QAccessibleInterface* MakeAccessibleAs(const QString& className, QObject* object)
{
    if (object == nullptr || className != QLatin1String(TWidget::staticMetaObject.className()))
        return nullptr;
    return new TInterface(static_cast<TWidget*>(object), Arguments...);
}

// Installs that factory, once for the program however often it is called.
template<typename TWidget, typename TInterface, auto... Arguments> void AccessibleAs()
{
    static const bool installed = [] {
        QAccessible::installFactory(&MakeAccessibleAs<TWidget, TInterface, Arguments...>);
        return true;
    }();
    (void)installed;
}
