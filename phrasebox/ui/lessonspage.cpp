// The lessons page: the lesson list with its search switches and sentence
// counts, the sentences of the chosen lesson, edited in place.
#include "phrasebox/ui/phraseboxwindow.h"

#include "platform/prompts/prompts.h"
#include "platform/widgets/placement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace phrasebox {

namespace {

// Buttons of the page's layouts: named, placed by the layout.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    // Sets the object name so that connectActions can later find the button with findChild by that
    // name.
    return placement::named(new QPushButton(caption, parent), name);
}

// Items are read-only unless asked for; the editable ones are the lesson name and the three
// sentence cells, whose edits arrive through cellChanged.
QTableWidgetItem* item(const QString& text, bool editable = false) {
    auto* i = new QTableWidgetItem(text);
    if (!editable) {
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    }
    return i;
}

// Seconds as typed: a number of 0 or more; nullopt for anything else.
std::optional<double> seconds(const QString& text) {
    // Parses trimmed text: " 1.5 " gives 1.5 and "0" gives 0, while "-2", "" and "abc" give
    // nullopt.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// Shared by both pages: whole-row, single selection, no row numbers and 22-pixel rows. The last
// column stretches unless the caller turns that off.
QTableWidget* PhraseBoxWindow::table(QWidget* parent, const char* name,
                                     const QStringList& headings) {
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

// Builds the tool row, the read-only root-folder row and a two-column grid of lessons and
// sentences with their buttons. It only wires the table signals; the buttons are connected later
// by name in connectActions.
QWidget* PhraseBoxWindow::buildLessonsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout();
    QPushButton* add = button(page, QStringLiteral("添加课文"), "AddLesson");
    QPushButton* folder = button(page, QStringLiteral("添加文件夹"), "AddFolder");
    QPushButton* import = button(page, QStringLiteral("导入朗文例句"), "ImportExamples");
    checkFiles_ = new QCheckBox(QStringLiteral("跳过无语音的例句"), page);
    checkFiles_->setObjectName(QStringLiteral("CheckFiles"));
    checkFiles_->setToolTip(QStringLiteral("导入时不保存语音文件不存在的朗文例句"));
    for (QWidget* w : std::initializer_list<QWidget*>{add, folder, import, checkFiles_}) {
        tools->addWidget(w);
    }
    tools->addStretch();
    layout->addLayout(tools);

    auto* rootRow = new QHBoxLayout();
    rootRow->addWidget(new QLabel(QStringLiteral("朗文例句语音根目录："), page));
    root_ = new QLineEdit(page);
    root_->setObjectName(QStringLiteral("RootFolder"));
    root_->setReadOnly(true);
    rootRow->addWidget(root_, 1);
    QPushButton* chooseRoot = button(page, QStringLiteral("..."), "ChooseRoot");
    chooseRoot->setFixedWidth(30);
    rootRow->addWidget(chooseRoot);
    layout->addLayout(rootRow);

    auto* lists = new QGridLayout();
    lessons_ = table(page, "LessonList",
                     {QStringLiteral("编号"), QStringLiteral("课文"), QStringLiteral("句数"),
                      QStringLiteral("搜索")});
    // The lesson list stretches the name column instead of the last one, and the number, count and
    // search columns stay at 40 pixels.
    lessons_->horizontalHeader()->setStretchLastSection(false);
    lessons_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {0, 2, 3}) {
        lessons_->setColumnWidth(c, 40);
    }
    sentences_ =
        table(page, "SentenceList",
              {QStringLiteral("起始(秒)"), QStringLiteral("结束(秒)"), QStringLiteral("例句")});
    sentences_->setColumnWidth(0, 64);
    sentences_->setColumnWidth(1, 64);
    sentences_->setToolTip(QStringLiteral("双击修改；结束为0表示播放到录音结尾"));
    lists->addWidget(lessons_, 0, 0);
    lists->addWidget(sentences_, 0, 1);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 5);
    auto* lessonButtons = new QHBoxLayout();
    QPushButton* deleteLessonButton = button(page, QStringLiteral("删除课文"), "DeleteLesson");
    QPushButton* renameButton = button(page, QStringLiteral("重命名"), "RenameLesson");
    renameButton->setToolTip(QStringLiteral("修改课文名（也可双击课文名）"));
    lessonButtons->addWidget(deleteLessonButton);
    lessonButtons->addWidget(renameButton);
    lessonButtons->addStretch();
    auto* sentenceButtons = new QHBoxLayout();
    for (auto [caption, name] : {std::pair{"播放", "PlaySentence"},
                                 {"停止", "StopSentence"},
                                 {"删除例句", "DeleteSentence"}}) {
        sentenceButtons->addWidget(button(page, QString::fromUtf8(caption), name));
    }
    sentenceButtons->addStretch();
    lists->addLayout(lessonButtons, 1, 0);
    lists->addLayout(sentenceButtons, 1, 1);
    layout->addLayout(lists, 1);

    // While work runs nothing else may write: a cancelled import would take it along.
    workStarters_ = {add,
                     folder,
                     import,
                     chooseRoot,
                     deleteLessonButton,
                     renameButton,
                     lessons_,
                     sentences_,
                     findChild<QPushButton*>(QStringLiteral("DeleteSentence"))};
    // Choosing another lesson refills the sentence table for it.
    connect(lessons_, &QTableWidget::itemSelectionChanged, this, &PhraseBoxWindow::listSentences);
    // One handler serves both editable lesson columns: column 3 is the search checkbox and column
    // 1 the name. Changes made while filling_ is set come from the code filling the table, not
    // from the user, and are skipped.
    connect(lessons_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (filling_) {
            return;
        }
        if (column == 3) {
            searchSwitched(row);
        } else if (column == 1) {
            lessonRenamed(row);
        }
    });
    connect(sentences_, &QTableWidget::cellChanged, this, &PhraseBoxWindow::sentenceEdited);
    return page;
}

// A failed read of the root folder shows an empty field, with no message.
void PhraseBoxWindow::showRoot() {
    const Result<QString> dir = store_.maindir();
    root_->setText(dir ? *dir : QString());
}

// Rebuilds the lesson table from the store and reselects the lesson numbered keepId. When that
// number is absent (0, say), it selects the first row, or nothing when there are no lessons.
void PhraseBoxWindow::listLessons(int keepId) {
    const Result<QList<LessonInfo>> lessons = store_.lessons();
    if (!check(lessons ? Status::success() : Status(Failure{lessons.error()}),
               QStringLiteral("无法读取课文表。"))) {
        return;
    }
    // Set while items are inserted so that the cellChanged handler does not take setItem and
    // setCheckState as user edits.
    filling_ = true;
    lessons_->setRowCount(0);
    int keepRow = lessons->isEmpty() ? -1 : 0;
    for (const LessonInfo& l : *lessons) {
        const int row = lessons_->rowCount();
        lessons_->insertRow(row);
        auto* number = item(QString::number(l.id));
        // The lesson number is kept as data on column 0; currentLesson, selectLesson and the edit
        // handlers read it there rather than parsing the text.
        number->setData(Qt::UserRole, l.id);
        lessons_->setItem(row, 0, number);
        auto* name = item(l.name, true);
        name->setToolTip(l.name);
        lessons_->setItem(row, 1, name);
        lessons_->setItem(row, 2, item(QString::number(l.sentences)));
        auto* search = item(QString());
        // Checkable but not editable, so a click only toggles the box and cellChanged reports
        // column 3.
        search->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The store keeps the opposite sense: NoSearch 0 means the lesson is searched and is shown
        // checked.
        search->setCheckState(l.NoSearch == 0 ? Qt::Checked : Qt::Unchecked);
        search->setToolTip(QStringLiteral("Lexiphon 查找例句时是否搜索本课"));
        lessons_->setItem(row, 3, search);
        if (l.id == keepId) {
            keepRow = row;
        }
    }
    filling_ = false;
    if (keepRow >= 0) {
        lessons_->selectRow(keepRow);
    }
    // Called here as well so that the sentence table follows even when nothing is selected, as
    // with an empty lesson list.
    listSentences();
}

// Reads the lesson number from the current row's column-0 data; no current row, or no item there,
// gives 0.
int PhraseBoxWindow::currentLesson() const {
    const int row = lessons_->currentRow();
    const QTableWidgetItem* number = row >= 0 ? lessons_->item(row, 0) : nullptr;
    return number ? number->data(Qt::UserRole).toInt() : 0;
}

// Checks every row and selects the row whose stored number equals id; an unknown id leaves the
// selection unchanged.
void PhraseBoxWindow::selectLesson(int id) {
    for (int row = 0; row < lessons_->rowCount(); ++row) {
        if (lessons_->item(row, 0)->data(Qt::UserRole).toInt() == id) {
            lessons_->selectRow(row);
        }
    }
}

// Refills the sentence table for the chosen lesson. filling_ is saved and restored, not cleared,
// because a call made through listLessons' selection change must leave that outer fill still
// marked.
void PhraseBoxWindow::listSentences() {
    // Also called while the lesson list is filled (its selection changes):
    // that filling goes on after this one.
    const bool filling = filling_;
    filling_ = true;
    sentences_->setRowCount(0);
    // With no lesson (0) the store is not asked and the table is simply emptied.
    const int book = currentLesson();
    const Result<QList<StoredSentence>> rows =
        book > 0 ? store_.sentences(book) : Result<QList<StoredSentence>>(QList<StoredSentence>{});
    // A failed read is looped over as an empty list, so the table ends empty; the message is shown
    // only after filling_ has been restored.
    for (const StoredSentence& s : rows ? *rows : QList<StoredSentence>{}) {
        const int row = sentences_->rowCount();
        sentences_->insertRow(row);
        auto* start = item(QString::number(s.row.starttime), true);
        // The start cell carries the sentence's rowid and its sound file, which sentenceEdited,
        // deleteSentence and playSentence read back.
        start->setData(Qt::UserRole, s.rowid);
        start->setData(Qt::UserRole + 1, s.row.file);
        sentences_->setItem(row, 0, start);
        sentences_->setItem(row, 1, item(QString::number(s.row.endtime), true));
        sentences_->setItem(row, 2, item(s.row.sentence, true));
    }
    filling_ = filling;
    if (!rows) {
        check(Failure{rows.error()}, QStringLiteral("无法读取本课的例句。"));
    }
}

// Whichever cell changed, all three cells of the row are read and stored together.
void PhraseBoxWindow::sentenceEdited(int row, int) {
    if (filling_) {
        return;
    }
    const qint64 rowid = sentences_->item(row, 0)->data(Qt::UserRole).toLongLong();
    const std::optional<double> start = seconds(sentences_->item(row, 0)->text());
    const std::optional<double> end = seconds(sentences_->item(row, 1)->text());
    const QString text = sentences_->item(row, 2)->text().trimmed();
    // Invalid input starts out as a failure, so check reports it in the same way as a refusal from
    // the store.
    Status stored = Failure{QStringLiteral("起始和结束须为不小于0的秒数，例句不能为空。")};
    if (start && end && !text.isEmpty()) {
        stored = store_.updateSentence(rowid, text, *start, *end);
    }
    check(stored, QStringLiteral("修改未保存。"));
    // The table shows what is stored, also after a refused edit; it is filled
    // again once the edit has left the table.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            listSentences();
            sentences_->selectRow(row);
        },
        Qt::QueuedConnection);
}

// Opens the editor on the name cell; when the edit is committed, cellChanged fires for column 1
// and lessonRenamed stores the name.
void PhraseBoxWindow::renameLesson() {
    const int row = lessons_->currentRow();
    if (row >= 0) {
        lessons_->editItem(lessons_->item(row, 1));
    }
}

// The name cell's new text goes to the store as typed.
void PhraseBoxWindow::lessonRenamed(int row) {
    const int id = lessons_->item(row, 0)->data(Qt::UserRole).toInt();
    check(store_.renameLesson(id, lessons_->item(row, 1)->text()),
          QStringLiteral("课文名未保存。"));
    // The list shows what is stored (the name trimmed, or the old name after a
    // refusal); it is filled again once the edit has left the table.
    QMetaObject::invokeMethod(
        this, [this, id] { listLessons(id); }, Qt::QueuedConnection);
}

// A checked box means searched, which the store records as NoSearch = !searched. On success the
// box already shows the stored state; on failure a queued refill puts back what is stored.
void PhraseBoxWindow::searchSwitched(int row) {
    const int id = lessons_->item(row, 0)->data(Qt::UserRole).toInt();
    const bool searched = lessons_->item(row, 3)->checkState() == Qt::Checked;
    if (!check(store_.setNoSearch(id, !searched), QStringLiteral("搜索开关未保存。"))) {
        QMetaObject::invokeMethod(
            this, [this, id] { listLessons(id); }, Qt::QueuedConnection);
    }
}

// The confirmation quotes the number, name and sentence count from the current row's cells. After
// the deletion the list is refilled with keepId 0, so the first lesson is selected.
void PhraseBoxWindow::deleteLesson() {
    const int id = currentLesson();
    if (id == 0) {
        return;
    }
    const int row = lessons_->currentRow();
    const QString text = QStringLiteral("删除第%1课“%2”及其%3个例句？")
                             .arg(id)
                             .arg(lessons_->item(row, 1)->text(), lessons_->item(row, 2)->text());
    if (!prompts_.askYesNo(text, QStringLiteral("删除课文"))) {
        return;
    }
    check(store_.deleteLesson(id), QStringLiteral("课文未删除。"));
    listLessons(0);
}

// Refilling the lessons with the same lesson kept updates its sentence count and, through the
// reselection, lists its sentences again.
void PhraseBoxWindow::deleteSentence() {
    const int row = sentences_->currentRow();
    if (row < 0) {
        return;
    }
    const qint64 rowid = sentences_->item(row, 0)->data(Qt::UserRole).toLongLong();
    check(store_.deleteSentence(rowid), QStringLiteral("例句未删除。"));
    listLessons(currentLesson());
}

void PhraseBoxWindow::playSentence() {
    // Tab 0 plays from the lesson's sentences and any other tab from the search results.
    QTableWidget* from = tabs_->currentIndex() == 0 ? sentences_ : found_;
    const int row = from->currentRow();
    if (row < 0) {
        return;
    }
    // Both tables keep the file on the start cell; start and end are shown there.
    const int startColumn = from == sentences_ ? 0 : 2;
    const QTableWidgetItem* start = from->item(row, startColumn);
    // An end of 0 reaches play, which then starts no end timer, so the clip runs to the end of the
    // recording.
    play(start->data(Qt::UserRole + 1).toString(), start->text().toDouble(),
         from->item(row, startColumn + 1)->text().toDouble());
}

} // namespace phrasebox
