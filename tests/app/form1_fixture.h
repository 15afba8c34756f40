#pragma once

#include "lexiphon/app/ui/detailspanel.h"
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/generationpanel.h"
#include "lexiphon/app/ui/wordlistpanel.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

// A control of the window by its object name; fails the test when missing.
template <class T> T* named(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Puts the text into a dialog's control as a user would: typed, picked (a
// list's entry by its position), set or clicked ("1" checks a check box).
inline void enter(QWidget* dialog, const char* control, const QString& text) {
    QWidget* w = named<QWidget>(dialog, control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(text);
    } else if (auto* l = qobject_cast<QComboBox*>(w)) {
        l->setCurrentIndex(text.toInt());
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        s->setValue(text.toInt());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(text == QLatin1String("1"));
    } else if (auto* o = qobject_cast<QRadioButton*>(w)) {
        o->click();
    }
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
