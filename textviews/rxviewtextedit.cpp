#include "textviews/rxviewtextedit.h"

CRxViewTextEdit::CRxViewTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(true);
    setUndoRedoEnabled(false);
}
