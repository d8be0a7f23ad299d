#pragma once

#include "OpenDialog.h"

#include <QWidget>

#include <filesystem>
#include <memory>

class QPushButton;
class TMemo;
struct TConfigListing;

namespace Ui {
class Form1;
}

// The main window: one button that loads a configuration file into three
// boxes, every line in Memo1, the addresses in Memo2 and the data in Memo3.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TMemo* Memo1;
    TOpenDialog OpenDialog1;
    QPushButton* Button1;
    TMemo* Memo2;
    TMemo* Memo3;

public slots:
    void Button1Click();

protected:
    // The pass over the chosen file, apart so that a test can make it fail.
    virtual void ListFile(TConfigListing& listing, const std::filesystem::path& fileName);

private:
    std::unique_ptr<Ui::Form1> ui_;
};

// The path that a name from the dialog stands for, in the system's encoding.
std::filesystem::path ToPath(const QString& fileName);
