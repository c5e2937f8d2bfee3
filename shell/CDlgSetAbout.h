#pragma once

#include "CDlgPage.h"
#include "JoinedCaption.h"

class QLabel;

// Settings page: name, version and release time of the program, as Config.ini gives them.
class CDlgSetAbout final : public CDlgPage
{
public:
    explicit CDlgSetAbout(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void SetTexts(const QString& programName, const QString& version, const QString& releaseTime);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateLanguage();

    QLabel* m_programNameLabel;
    QLabel* m_versionCaptionLabel;
    QLabel* m_versionLabel;
    QLabel* m_releaseCaptionLabel;
    QLabel* m_releaseTimeLabel;
    // Caption and value of each line read as one phrase in either direction.
    JoinedCaption m_versionLine;
    JoinedCaption m_releaseLine;
    QString m_programName;
    QString m_version;
    QString m_releaseTime;
    bool m_firstShow = true;
};
