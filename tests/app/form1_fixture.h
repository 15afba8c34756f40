#pragma once

#include "lexiphon/app/ui/detailspanel.h"
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/generationpanel.h"
#include "lexiphon/app/ui/wordlistpanel.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QListWidget>
#include <gtest/gtest.h>
#include <memory>

// A control of the window by its object name; fails the test when missing.
template <class T> T* named(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A started main window over a fresh program folder holding the given words
// (word, meaning) in stored order.
class Form1Fixture : public ::testing::Test {
  protected:
    void start(const QList<QPair<QString, QString>>& words,
               const QList<QPair<QString, QString>>& settings = {}) {
        home.addLetters();
        for (const auto& [name, value] : settings) {
            ASSERT_TRUE(succeeded(registry.writeText("Software\\Sonrel\\Lexiphon", name, value)));
        }
        {
            WordDb seed("seed");
            ASSERT_TRUE(succeeded(seed.open(home.file("word.db"))));
            for (const auto& [w, m] : words) {
                WordRecord r;
                r.word = w;
                r.mean = m;
                EXPECT_TRUE(succeeded(seed.append(r, false)));
            }
        }
        window();
        ASSERT_TRUE(form->startup());
    }

    // The window over the program folder as the test left it, not started.
    Form1& window() {
        core = std::make_unique<AppCore>(registry, prompts, home.path(), AppCore::Front::Window,
                                         std::move(previews));
        form = std::make_unique<Form1>(*core);
        return *form;
    }

    QStringList lines() const {
        QStringList out;
        for (int i = 0; i < named<QListWidget>(form.get(), "List1")->count(); ++i) {
            out << named<QListWidget>(form.get(), "List1")->item(i)->text();
        }
        return out;
    }

    QList<int> selectedRows() const {
        QList<int> out;
        for (int i = 0; i < named<QListWidget>(form.get(), "List1")->count(); ++i) {
            if (named<QListWidget>(form.get(), "List1")->item(i)->isSelected()) {
                out << i;
            }
        }
        return out;
    }

    TestHome home;
    Registry registry{home.registryPath()};
    ScriptedPrompts prompts;
    // Where the window's spoken previews go; none: rendered silently.
    std::unique_ptr<speech::SoundOutput> previews;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<Form1> form;
};

inline QList<QPair<QString, QString>> fruits() {
    return {{"pear", QString::fromUtf8("梨")},
            {"apple", QString::fromUtf8("苹果")},
            {"cherry", QString::fromUtf8("樱桃")},
            {"banana", QString::fromUtf8("香蕉")}};
}
