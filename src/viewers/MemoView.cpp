// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/MemoView.h"

#include "ui_MemoView.h"
#include "viewers/DBMemo.h"

TViewMemo::TViewMemo(TDataSource *source, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TViewMemo>())
{
    ui->setupUi(this);
    // Only the source is bound here; the field name is set later by whoever opens the viewer.
    ui->DBMemo1->SetDataSource(source);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TViewMemo::OKBtnClick);
}

TViewMemo::~TViewMemo() = default;

TDBMemo *TViewMemo::DBMemo1() const
{
    return ui->DBMemo1;
}

void TViewMemo::OKBtnClick()
{
    // OK only closes the dialog; hiding the memo writes any pending change into the record.
    close();
}
