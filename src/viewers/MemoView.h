// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

class TDataSource;
class TDBMemo;
namespace Ui {
class TViewMemo;
}

// "View Memo Field": one text field of the current record in a memo, editable when the data set
// is (live mode); an edit becomes part of the record and goes to the server with its post.
class TViewMemo : public QDialog
{
    Q_OBJECT
public:
    explicit TViewMemo(TDataSource *source, QWidget *parent = nullptr);
    ~TViewMemo() override;

    TDBMemo *DBMemo1() const;

private:
    void OKBtnClick();

    std::unique_ptr<Ui::TViewMemo> ui;
};
