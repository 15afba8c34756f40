// The output dialog, placed in pixels of a 6300 x 4980 twips window (its title bar included).
#include "lexiphon/app/ui/outputdialog.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/deckexport.h"
#include "lexiphon/settings/dialogvalues.h"
#include "lexiphon/settings/settingsstore.h"
#include "platform/prompts/prompts.h"
#include "platform/widgets/textfit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace controls;

namespace {

// Used both as the window title and as the caption of the failure message in ok().
const QString kTitle = QStringLiteral("输出设置");

// Makes a titled group box under parent at the given rectangle and gives it an object name, so the
// frames can be found by name.
QGroupBox* frame(QWidget* parent, const QString& title, const char* name, int x, int y, int w,
                 int h) {
    auto* f = place(new QGroupBox(title, parent), x, y, w, h);
    f->setObjectName(name);
    return f;
}

QPushButton* dialogButton(QWidget* parent, const QString& text, const char* name, int x, int y,
                          int w, int h) {
    return placement::button(parent, text, name, x, y, w, h);
}

} // namespace

OutputDialog::OutputDialog(AppCore& core, QWidget* parent)
    : QWidget(parent), core_(core), dialogs_(controls::nativeFileDialogs(this)) {
    closingWindow(this, "FormOutput", kTitle, 6300, 4980);
    // This is the default chooser: the native folder picker, opened at the folder now typed in. It
    // is a replaceable std::function, handed out by folderBrowser(), and chooseFolder() only ever
    // calls it through this member.
    folderBrowser_ = [this] {
        return QFileDialog::getExistingDirectory(this, QString(), folder_->text());
    };
    buildFilesFrame();
    buildDeckFrame();
    auto* okButton = dialogButton(this, QStringLiteral("确 定"), "Command1", 226, 264, 86, 30);
    auto* cancel = dialogButton(this, QStringLiteral("取 消"), "Command2", 322, 264, 86, 30);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &OutputDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    load();
    textfit::fitTexts(this);
    // Centres the dialog on the available area of its screen. When no screen is known the position
    // is left as it is.
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void OutputDialog::buildFilesFrame() {
    QGroupBox* f = frame(this, QStringLiteral("输出文件"), "Frame1", 8, 4, 404, 142);
    label(f, QStringLiteral("输出路径"), 10, 22, 60);
    folder_ = line(f, "Text1", 72, 22, 284);
    auto* browse = dialogButton(f, QStringLiteral("..."), "Command3", 360, 21, 32, 23);
    connect(browse, &QPushButton::clicked, this, &OutputDialog::chooseFolder);

    label(f, QStringLiteral("LRC 编码"), 10, 52, 60);
    lrcEncoding_ = place(new QComboBox(f), 72, 51, 100, 22);
    lrcEncoding_->setObjectName("Combo1");
    // Only these two items exist. In load(), setCurrentText on this non-editable box selects a
    // matching item; a stored encoding that matches neither leaves the selection unchanged.
    lrcEncoding_->addItems({QStringLiteral("GBK"), QStringLiteral("UTF-8")});
    label(f, QStringLiteral("字幕"), 196, 52, 36);
    srt_ = check(f, QStringLiteral("SRT"), "Check1", 234, 53, 60);
    vtt_ = check(f, QStringLiteral("WebVTT"), "Check2", 298, 53, 94);

    playlist_ = check(f, QStringLiteral("生成播放列表 (M3U8)"), "Check3", 10, 84, 180);
    numberFiles_ = check(f, QStringLiteral("文件名前加组号"), "Check4", 196, 84, 196);
    id3Tags_ = check(f, QStringLiteral("写入 ID3 标签"), "Check5", 10, 112, 130);
    label(f, QStringLiteral("专辑"), 146, 112, 40);
    album_ = line(f, "Text2", 186, 111, 206);
    album_->setPlaceholderText(QStringLiteral("Lexiphon"));
    // The album line is enabled only while ID3 tags are on. toggled fires only on a change, so
    // load() also sets the enabled state itself.
    connect(id3Tags_, &QCheckBox::toggled, album_, &QWidget::setEnabled);
}

void OutputDialog::buildDeckFrame() {
    QGroupBox* f = frame(this, QStringLiteral("Anki 卡组"), "Frame2", 8, 152, 404, 100);
    label(f, QStringLiteral("卡组名称"), 10, 24, 60);
    deckName_ = line(f, "Text3", 72, 24, 170);
    // If the user empties this field, chooseDeckFile() falls back to the default deck name, and
    // the request keeps its own default name.
    deckName_->setText(QStringLiteral("Lexiphon"));
    exportButton_ =
        dialogButton(f, QStringLiteral("导出 Anki 卡组…"), "Command4", 250, 21, 142, 27);
    connect(exportButton_, &QPushButton::clicked, this, &OutputDialog::exportDeck);
    progress_ = place(new QProgressBar(f), 10, 56, 382, 14);
    progress_->setObjectName("ProgressBar1");
    progress_->setTextVisible(false);
    progress_->setValue(0);
    status_ = label(f, QString(), 10, 74, 382);
    status_->setObjectName("Label1");
}

void OutputDialog::load() {
    const Settings s = core_.store().load();
    // The folder shown comes from the core's default output folder, not from the loaded settings.
    folder_->setText(core_.defaultOutputFolder());
    lrcEncoding_->setCurrentText(s.LrcEncoding);
    // Subtitles is one stored string. Each box is checked when the string contains its key, so a
    // value holding both "srt" and "vtt" checks both.
    srt_->setChecked(s.Subtitles.contains(QLatin1String("srt")));
    vtt_->setChecked(s.Subtitles.contains(QLatin1String("vtt")));
    playlist_->setChecked(s.Playlist);
    numberFiles_->setChecked(s.NumberFiles);
    id3Tags_->setChecked(s.Id3Tags);
    album_->setText(s.Album);
    album_->setEnabled(s.Id3Tags);
}

// Maps a stored value's name to the text its control now holds. Check boxes give "1" or "0",
// subtitles are joined by subtitlesText(), and any name not listed here, Album included, gets the
// album line's text.
QString OutputDialog::textOf(const QString& value) const {
    const auto flag = [](const QCheckBox* c) {
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    if (value == QLatin1String("LrcEncoding")) {
        return lrcEncoding_->currentText();
    }
    if (value == QLatin1String("Subtitles")) {
        return subtitlesText(srt_->isChecked(), vtt_->isChecked());
    }
    if (value == QLatin1String("Playlist")) {
        return flag(playlist_);
    }
    if (value == QLatin1String("Id3Tags")) {
        return flag(id3Tags_);
    }
    if (value == QLatin1String("NumberFiles")) {
        return flag(numberFiles_);
    }
    return album_->text();
}

void OutputDialog::ok() {
    // The names come from outputStoredValues(), and each value's text is read from the controls
    // through textOf().
    const Status values = storeDialogValues(core_.store(), core_.settings(), outputStoredValues(),
                                            [this](const QString& value) { return textOf(value); });
    // The folder is kept even when storing the values failed, since both calls run before either
    // result is checked.
    const Status folder = core_.keepOutputFolder(folder_->text());
    if (!values || !folder) {
        // This reports the first failure. If the values failed, their error is shown, even when
        // the folder failed too; otherwise the folder's error is shown.
        core_.prompts().message(QStringLiteral("输出设置未能保存：") +
                                    (values ? folder : values).error(),
                                kTitle, Prompts::Icon::Critical);
        return;
    }
    // The signal carries the folder as the core now holds it, not the raw text in the field.
    emit outputFolderChanged(core_.defaultOutputFolder());
    hide();
}

void OutputDialog::chooseFolder() {
    const QString chosen = folderBrowser_();
    // An empty result means the chooser was cancelled, so the typed folder stays as it was.
    if (!chosen.isEmpty()) {
        folder_->setText(chosen);
    }
}

void OutputDialog::closeEvent(QCloseEvent* event) {
    // Closing stops an export: no deck is written.
    stopExport();
    // Reloading drops every unsaved edit, so the next opening shows what the store holds.
    load();
    QWidget::closeEvent(event);
}
