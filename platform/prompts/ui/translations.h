#pragma once

class QCoreApplication;

// Qt's own Chinese texts for the standard dialogs (是/否/确定/打开 on message
// boxes and file dialogs); the programs' own captions are Chinese already.
// False when the translations are not installed: the dialogs stay English.
bool installChineseQtTranslations(QCoreApplication& app);
