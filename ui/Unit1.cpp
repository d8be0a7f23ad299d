#include "Unit1.h"

#include "ConfigListing.h"
#include "Memo.h"
#include "ui_Unit1.h"

#include <QFile>
#include <QFontDatabase>

namespace {
// Where the window opens, its frame included.
constexpr QPoint StoredPosition {202, 108};

QFont WindowFont()
{
    // MS Sans Serif where it exists, the nearest sans-serif elsewhere.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
} // namespace

std::filesystem::path ToPath(const QString& fileName)
{
#ifdef _WIN32
    return std::filesystem::path(fileName.toStdWString());
#else
    const QByteArray name = QFile::encodeName(fileName);
    return std::filesystem::path(std::string(name.constData(), static_cast<std::size_t>(name.size())));
#endif
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Memo1(nullptr),
      OpenDialog1(this),
      Button1(nullptr),
      Memo2(nullptr),
      Memo3(nullptr),
      ui_(std::make_unique<Ui::Form1>())
{
    ui_->setupUi(this);
    Memo1 = ui_->Memo1;
    Button1 = ui_->Button1;
    Memo2 = ui_->Memo2;
    Memo3 = ui_->Memo3;

    const QFont font = WindowFont();
    setFont(font);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setFont(font);
    move(StoredPosition);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    if (!OpenDialog1.Execute())
        return;
    Memo1->Lines.Clear();
    Memo2->Lines.Clear();
    Memo3->Lines.Clear();
    const TLinesUpdate raw(Memo1->Lines);
    const TLinesUpdate addresses(Memo2->Lines);
    const TLinesUpdate data(Memo3->Lines);
    TConfigListing listing {Memo1->Lines, Memo2->Lines, Memo3->Lines};
    ListFile(listing, ToPath(OpenDialog1.FileName));
}

void TForm1::ListFile(TConfigListing& listing, const std::filesystem::path& fileName)
{
    listing.ListFile(fileName);
}
