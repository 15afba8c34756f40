#pragma once

#include <QList>
#include <QQueue>
#include <QString>

// Message boxes and questions. Logic code talks to this interface only; each
// program's main() hands in the window implementation, tests and the command
// line a scripted one.
class Prompts {
  public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Prompts() = default;
    virtual void message(const QString& text, const QString& title, Icon icon = Icon::None) = 0;
    // True for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // True for OK.
    virtual bool askOkCancel(const QString& text, const QString& title) = 0;
};

// Records every prompt and answers questions from a queue (then the default).
class ScriptedPrompts : public Prompts {
  public:
    enum class Kind { Message, YesNo, OkCancel };
    struct Record {
        Kind kind;
        QString title;
        QString text;
        bool answer = false;
    };

    explicit ScriptedPrompts(bool defaultAnswer = false) : defaultAnswer_(defaultAnswer) {}

    void queueAnswer(bool answer) { answers_.enqueue(answer); }
    void setDefaultAnswer(bool answer) { defaultAnswer_ = answer; }

    const QList<Record>& records() const { return records_; }
    QStringList messages() const; // texts of the message boxes, in order
    void clear() { records_.clear(); }

    void message(const QString& text, const QString& title, Icon icon = Icon::None) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askOkCancel(const QString& text, const QString& title) override;

  protected:
    virtual void recorded(const Record&) {}

  private:
    bool next();

    QQueue<bool> answers_;
    QList<Record> records_;
    bool defaultAnswer_;
};
