/*
 * Builds the index maker's fixed-size window, with every widget placed in twips, and connects its
 * two buttons. "browse" puts a chosen index path into Text2. "Go!" passes the type text and index
 * path to tabrix::run, with hooks for the folder dialog and the busy cursor. Any run that does not
 * end as Stopped closes the window and emits finished.
 */
#include "tabrix/ui/form1.h"

#include "platform/widgets/placement.h"
#include "platform/widgets/textfit.h"
#include "tabrix/indexmaker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tabrix {

// The window is laid out in twips.
using placement::placeTwips;

Form1::Form1(Prompts& prompts, Registry& registry, QWidget* parent)
    : QWidget(parent), prompts_(prompts), registry_(registry) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("语音索引文件制作"));
    setFixedSize(placement::px(4800), placement::px(2280));

    Label1 = placeTwips(new QLabel(QStringLiteral("文件类型：（多个类型以 ; 分隔）"), this), 240,
                        180, 4320, 270);
    Text1 = placeTwips(new QLineEdit(QStringLiteral("wav;mp3"), this), 240, 480, 4320, 330);
    Label3 = placeTwips(new QLabel(QStringLiteral("索引文件名："), this), 240, 960, 4320, 270);
    Text2 = placeTwips(new QLineEdit(QDir::currentPath() + QStringLiteral("/word.idx"), this), 240,
                       1260, 3240, 330);
    Command2 = placeTwips(new QPushButton(QStringLiteral("browse"), this), 3600, 1245, 960, 360);
    Command1 = placeTwips(new QPushButton(QStringLiteral("Go!"), this), 1800, 1740, 1200, 390);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Text2->setObjectName(QStringLiteral("Text2"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1->setObjectName(QStringLiteral("Command1"));

    // This is the default folder chooser. setFolderChooser can replace it, and makeIndex copies
    // whichever chooser is set at the moment of each click.
    chooseFolder_ = [this] { return browseForFolder(); };
    connect(Command1, &QPushButton::clicked, this, &Form1::makeIndex);
    connect(Command2, &QPushButton::clicked, this, &Form1::browseIndexFile);
    textfit::fitTexts(this);
}

QString Form1::browseForFolder() {
    // Cancelling gives an empty, null text. run stops on a null folder and also on a blank one, so
    // either way nothing is scanned.
    return QFileDialog::getExistingDirectory(this, QString(), QDir::homePath(),
                                             QFileDialog::ShowDirsOnly);
}

void Form1::browseIndexFile() {
    QString selected = QStringLiteral("Idx Files(*.idx)");
    // Overwrite is not confirmed here because run renames an existing non-empty index to its .bak
    // name before writing. The Idx filter is preselected through `selected`.
    const QString path = QFileDialog::getSaveFileName(
        this, QString(), Text2->text(), QStringLiteral("All Files (*);;Idx Files(*.idx)"),
        &selected, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog returns an empty path, and the previous index path is kept.
    if (!path.isEmpty()) {
        Text2->setText(path);
    }
}

void Form1::makeIndex() {
    RunHooks hooks;
    hooks.chooseFolder = chooseFolder_;
    // run calls this with true before the scan and false after it, so each pushed wait cursor is
    // restored, whether the scan succeeds or fails.
    hooks.setBusy = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };
    // Stopped leaves the window open for another try. Finished and FinishedUnregistered close it,
    // and finished lets main quit.
    if (run(Text1->text(), Text2->text(), hooks, prompts_, registry_) != RunEnd::Stopped) {
        close();
        emit finished();
    }
}

} // namespace tabrix
