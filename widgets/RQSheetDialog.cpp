/*
 * Hands reject() to the given handler, which must finish with done(), since calling reject() would
 * recurse.
 */
#include "widgets/RQSheetDialog.h"

RQSheetDialog::RQSheetDialog(QWidget* parent, std::function<void()> onReject)
    : QDialog(parent), m_onReject(std::move(onReject))
{
    setWindowModality(Qt::WindowModal);
}

void RQSheetDialog::reject()
{
    if (m_onReject)
        m_onReject();
    else
        QDialog::reject();
}
