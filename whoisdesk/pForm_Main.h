#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDeskWhoisClient;

// The whois desk: a server, a domain name, a button and the raw answer.
class TForm_Main : public QWidget {
    Q_OBJECT

public:
    explicit TForm_Main(QWidget *parent = nullptr);
    ~TForm_Main() override;

    void btStartClick();
    bool QueryRunning() const { return worker_.joinable(); }

    // Every message goes through here; tests answer them.
    static std::function<void(const QString &)> MessageHook;

    QLineEdit *Edit_Whois;
    QLineEdit *Edit_DomainName;
    QPlainTextEdit *Content;
    QPushButton *btStart;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void QueryEnded();
    void SetBusy(bool busy);
    void ShowMessage(const QString &text);
    void EndQuery();

    std::unique_ptr<TDeskWhoisClient> client_;
    std::thread worker_;
    std::mutex resultLock_;
    bool succeeded_ = false;
    std::string answer_;
    bool truncated_ = false;
};
