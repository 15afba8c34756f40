// The main window's "S" and "M" buttons over a sample.db made by the test.
#include "lexiphon/app/ui/importpanel.h"
#include "tests/app/form1_fixture.h"
#include "tests/examples/samplefixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>

namespace {

class ExampleButtons : public Form1Fixture {
  protected:
    void startWithExamples(const QList<QPair<QString, QString>>& words) {
        SampleRows rows;
        rows.longman = {{"apple", "An apple a day.", "l\\apple.mp3"}};
        rows.nce = {{"He looked up.", "/n/1.mp3", 1.5, 2.5, 1}};
        ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
        start(words);
    }
};

// PATH set for the life of the object.
class ScopedPath {
  public:
    explicit ScopedPath(const QByteArray& path) : old_(qgetenv("PATH")) { qputenv("PATH", path); }
    ~ScopedPath() { qputenv("PATH", old_); }

  private:
    QByteArray old_;
};

} // namespace

TEST_F(ExampleButtons, SearchFillsExamplesAndListsByDegreeFromTheFirstLine) {
    startWithExamples({{"apple", ""}, {"look", ""}, {"pear", ""}});
    form->wordList().setCurrentRow(2);
    auto* search = named<QPushButton>(form.get(), "Command17");
    ASSERT_TRUE(search->isEnabled());
    search->click();
    EXPECT_EQ(lines(), (QStringList{"3  pear", "2  look", "1  apple"}));
    EXPECT_EQ(form->wordList().currentRow(), 0);
    EXPECT_EQ(form->wordList().listQuery(), ListQuery::MatchAsc);
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::WordAscending);
    EXPECT_EQ(named<QLabel>(form.get(), "Label16")->text(),
              QString::fromUtf8("为无例句单词查找例句，请稍候......"));
    EXPECT_FALSE(form->importPanel().isVisible());
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(core->words().record(2)->sample, "He looked up.");
    EXPECT_EQ(core->words().record(1)->matchclass, 1000);
}

TEST_F(ExampleButtons, ManagerStartsWithItsArgumentOrSaysWhereItLooked) {
    startWithExamples({});
    auto* manage = named<QPushButton>(form.get(), "Command19");
    ASSERT_TRUE(manage->isEnabled());
    {
        ScopedPath emptyPath(home.file("nowhere").toUtf8());
        manage->click();
    }
    const QString expected = QString::fromUtf8("未找到例句管理程序：") +
                             QCoreApplication::applicationDirPath() + "/phrasebox" +
                             QString::fromUtf8("、") + home.file("phrasebox") +
                             QString::fromUtf8("、PATH\n请手动运行例句库管理程序");
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompts.records().first().text, expected);

    QFile script(home.file("phrasebox"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    manage->click();
    QFile args(home.file("phrasebox.args"));
    for (QDeadlineTimer waited(30000); !args.exists() && !waited.hasExpired();) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QString::fromUtf8("按例句管理"));
    EXPECT_EQ(prompts.records().size(), 1);
}
