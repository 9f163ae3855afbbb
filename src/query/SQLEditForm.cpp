#include "query/SQLEditForm.h"

#include "ui_SQLEditForm.h"

TSQLEditForm::TSQLEditForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::SQLEditForm>())
{
    ui->setupUi(this);
    // The entry keeps its height when the panel grows; the grid takes the rest.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({EntryHeight, 10000});
}

TSQLEditForm::~TSQLEditForm() = default;

QPlainTextEdit *TSQLEditForm::SQLEntry() const
{
    return ui->SQLEntry;
}

QSplitter *TSQLEditForm::Splitter1() const
{
    return ui->Splitter1;
}

QTableView *TSQLEditForm::DBGrid1() const
{
    return ui->DBGrid1;
}
