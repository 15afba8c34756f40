// The output dialog's Anki deck export: the file asked for, the export on a
// worker thread with its progress in the frame "Anki 卡组", what it made said.
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/deckexport.h"
#include "lexiphon/app/ui/outputdialog.h"
#include "platform/prompts/prompts.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kExportTitle = QStringLiteral("导出 Anki 卡组");
const QString kExportCaption = QStringLiteral("导出 Anki 卡组…");
// Words named in a message about missing sounds; the rest are counted.
constexpr int kNamedWords = 10;

// Adapts the generation observer to the deck frame. Counter and state share the one status label,
// overall progress drives the bar, and word progress is ignored.
class FrameObserver : public GenerationObserver {
  public:
    FrameObserver(QLabel* status, QProgressBar* bar) : status_(status), bar_(bar) {}
    void setCounter(const QString& text) override {
        counter_ = text;
        show();
    }
    void setStatus(const QString& text) override {
        // The deck-writing status is shown as its own phrase; every other status is shown as it
        // comes.
        state_ = text == kWritingDeckStatus ? QStringLiteral("（正在写入卡组）") : text;
        show();
    }
    void setWordProgress(int) override {}
    void setOverallProgress(int value) override {
        // The maximum is set on each update so that the values, which count up to kProgressMax,
        // fill the bar exactly.
        bar_->setMaximum(GenerationObserver::kProgressMax);
        bar_->setValue(value);
    }

  private:
    // Trimming removes the joining space when the counter or the state is empty.
    void show() { status_->setText((counter_ + QLatin1Char(' ') + state_).trimmed()); }

    QLabel* status_;
    QProgressBar* bar_;
    QString counter_;
    QString state_;
};

// Builds the warning text: a header with the count of missing sounds, then at most kNamedWords
// names, then a line counting the rest. With 13 names missing, 10 are listed, followed by "另有 3
// 个".
QString missingText(const AnkiExportSummary& summary) {
    QStringList named = summary.missing.mid(0, kNamedWords);
    if (summary.missing.size() > kNamedWords) {
        named << QStringLiteral("……（另有 %1 个）").arg(summary.missing.size() - kNamedWords);
    }
    return QStringLiteral("卡组已写入，但有 %1 个声音未能生成，这些卡片没有声音：\n")
               .arg(summary.missingSounds) +
           named.join(QLatin1Char('\n'));
}

} // namespace

// Defined here, where DeckExport is a complete type, because unique_ptr needs the complete type to
// destroy it.
OutputDialog::~OutputDialog() = default;

bool OutputDialog::exporting() const {
    // export_ is kept after an export ends so that exportEnded() can read its summary; running()
    // is what tells a live export apart.
    return export_ && export_->running();
}

QString OutputDialog::chooseDeckFile() {
    QString deck = deckName_->text().trimmed();
    if (deck.isEmpty()) {
        deck = QString::fromLatin1(ankideck::kDefaultDeckName);
    }
    // A deck name may hold characters a file name cannot.
    deck.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|])")), QStringLiteral("_"));
    // The proposed file goes in the folder now typed in the field, which may not have been stored
    // yet.
    const QString proposed = QDir(folder_->text()).filePath(deck + QStringLiteral(".apkg"));
    QString path = dialogs_.save(kExportTitle, QStringLiteral("Anki 卡组 (*.apkg)"), proposed);
    // The extension is added only when missing. The check ignores case, so "deck.APKG" is kept as
    // it is.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".apkg"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".apkg");
    }
    return path;
}

void OutputDialog::stopExport() {
    if (!exporting()) {
        return;
    }
    // After cancelling, a local event loop runs until the export reports finished. Window events,
    // exportEnded() among them, run meanwhile.
    export_->cancel();
    QEventLoop loop;
    connect(export_.get(), &DeckExport::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void OutputDialog::exportDeck() {
    // While an export runs, the same button stops it; setExporting() has relabelled it "停止导出".
    if (exporting()) {
        export_->cancel();
        status_->setText(QStringLiteral("正在停止导出……"));
        return;
    }
    // Runs before the file dialog, so the shown word's edits are saved before the export reads the
    // words.
    if (hooks_.beforeExport) {
        hooks_.beforeExport();
    }
    const QString path = chooseDeckFile();
    if (path.isEmpty()) {
        return;
    }
    AnkiExportRequest request;
    if (const QString deck = deckName_->text().trimmed(); !deck.isEmpty()) {
        request.deckName = deck;
    }
    request.path = path;
    // Without an order hook the export takes the stored order.
    request.order = hooks_.order ? hooks_.order() : ListOrder::Stored;
    progress_->setValue(0);
    status_->clear();
    // The observer is held by the dialog because DeckExport receives it as a reference.
    exportObserver_ = std::make_unique<FrameObserver>(status_, progress_);
    export_ = std::make_unique<DeckExport>(core_, *exportObserver_);
    connect(export_.get(), &DeckExport::finished, this, &OutputDialog::exportEnded);
    if (const Status started = export_->start(request); !started) {
        // When start fails, export_ is reset so exporting() reports false and the button keeps its
        // export caption.
        export_.reset();
        core_.prompts().message(QStringLiteral("无法导出 Anki 卡组：") + started.error(),
                                kExportTitle, Prompts::Icon::Critical);
        return;
    }
    setExporting(true);
}

void OutputDialog::exportEnded() {
    setExporting(false);
    const AnkiExportSummary summary = export_->summary();
    if (summary.cancelled) {
        status_->setText(QStringLiteral("导出已停止，未写入卡组"));
    } else if (!summary.written) {
        status_->setText(QStringLiteral("卡组未能写入"));
        core_.prompts().message(QStringLiteral("Anki 卡组未能写入：") + summary.failure,
                                kExportTitle, Prompts::Icon::Critical);
    } else {
        // A written deck fills the bar whatever the last progress value was.
        progress_->setValue(progress_->maximum());
        status_->setText(
            QStringLiteral("已导出 %1 个单词（%2 个声音）").arg(summary.notes).arg(summary.sounds));
        // The deck is still written in this case; the warning lists the cards that have no sound.
        if (summary.missingSounds > 0) {
            core_.prompts().message(missingText(summary), kExportTitle, Prompts::Icon::Warning);
        }
    }
    emit exportFinished();
}

void OutputDialog::setExporting(bool on) {
    exportButton_->setText(on ? QStringLiteral("停止导出") : kExportCaption);
    // The deck name is locked while an export runs, so the field keeps the name the export was
    // started with.
    deckName_->setEnabled(!on);
}
