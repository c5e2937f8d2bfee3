#pragma once

#include "CKestrelDlg.h"
#include "ProgramFolder.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A test on the main window, shown on a private copy of the program folder, its first LAN search
// over. TearDown gives the program back its English when a test chose another language.
// Base: ::testing::Test or a ::testing::TestWithParam.
template <typename Base = ::testing::Test> class OpenMainWindowTest : public Base
{
protected:
    static constexpr int kEnglish = 0;

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), SearchTiming{300, 60000});
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The window searches the LAN once when it opens; let that search end first.
        ASSERT_TRUE(m_window->WaitForSearchEnd(20000));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        if (m_window && m_window->LanguageIndex() != kEnglish)
            SetLanguage(kEnglish);
        m_window.reset();
    }

    // Switches the language as the settings window's OK does.
    void SetLanguage(int index)
    {
        platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, static_cast<platform::WPARAM>(index), 0);
        Settle();
    }

    // Relayed messages are posted on in turn (window, settings, its pages); a pass delivers what
    // was posted before it, so a few passes deliver the whole chain, however slow the machine.
    // Paint events are delivered too, so that the screen shows the outcome.
    static void Settle()
    {
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    ProgramFolder m_folder;
    std::unique_ptr<CKestrelDlg> m_window;
};
