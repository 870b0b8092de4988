#pragma once

#include "../core/EngineHarness.h"
#include "GuiHelpers.h"
#include "ui/MessageBox.h"
#include "ui/ResultListModel.h"
#include "ui/pForm_Main.h"

#include <QApplication>
#include <QPushButton>

#include <memory>

// The real main window over a throwaway data folder, with every message box
// answered by the test (Yes to questions unless told otherwise).
struct MainWindowHarness {
    EngineHarness engine;
    std::unique_ptr<TForm_Main> window;
    bool answer = true;

    MainWindowHarness(const std::string &whoisIni, const std::string &settings) : engine(whoisIni, settings)
    {
        MessageBox::SetAutoAnswer([this](const MessageBox::Shown &) { return answer; });
        engine.control.reset(); // the window brings its own run control
        window = std::make_unique<TForm_Main>(*engine.dm);
        window->show();
    }

    ~MainWindowHarness()
    {
        window.reset();
        MessageBox::ClearAutoAnswer();
    }

    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const MessageBox::Shown &shown : MessageBox::Recorded())
            texts.push_back(shown.text);
        return texts;
    }

    // Files these rows as a run would, each with `verdict`.
    void File(Verdict verdict, std::vector<TDecidedName> rows)
    {
        for (TDecidedName &row : rows)
            row.verdict = verdict;
        engine.dm->Results().File(std::move(rows));
    }

    // The list a result view shows: "ListView1" free, "ListView2" taken, "ListView3" undecided.
    const TResultListModel &List(const char *view) const
    {
        return static_cast<const TResultListModel &>(*Find<QTreeView>(window.get(), view)->model());
    }

    bool WaitForIdle(int ms = 30000)
    {
        return EngineHarness::WaitFor([this] { return Find<QPushButton>(window.get(), "btStart")->isEnabled(); }, ms);
    }
};
