#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TForm1 form1;
    form1.show();
    return application.exec();
}
