#pragma once

#include <QObject>

#include <functional>

namespace qlk::shell {

class SettingsPagesCredentials;
class SettingsPagesPrinting;
class SettingsPagesTravik;

// The settings load of every page and the Save and Cancel buttons of the
// three settings pages: each page loads and saves itself, this runs them in
// the file's order and confirms a Save. Each Cancel reloads every page, not
// only its own.
class SettingsPagesLoad final : public QObject {
    Q_OBJECT
public:
    SettingsPagesLoad(SettingsPagesPrinting& impressao, SettingsPagesCredentials& credenciais,
                      SettingsPagesTravik& travik, QObject* parent = nullptr);

    // The search page's own part of the load, run where the load reaches the
    // search page (its controls belong to that page).
    void setSearchLoader(std::function<void()> loader) { searchLoader_ = std::move(loader); }

    // Fills every page from the settings file and ends with the printing
    // page's Save, without its box. Throws engine::EngineError at a stored
    // number that is no number (the keys after it are not applied) and
    // engine::SettingsError when the file cannot be written.
    void LerConfig();

    // The printing page's Save; `doBotao` false (the load) shows no box on success.
    void cmdSalvarImpressaoClick(bool doBotao = true);
    void cmdSalvarBuscaClick();
    void cmdSalvarTravikClick();

private:
    SettingsPagesPrinting& impressao_;
    SettingsPagesCredentials& credenciais_;
    SettingsPagesTravik& travik_;
    std::function<void()> searchLoader_;
};

}  // namespace qlk::shell
