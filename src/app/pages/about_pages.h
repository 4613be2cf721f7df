// The information pages: About (the version, and the way to the other two), Third-party
// licenses (the components this build links, each opening its licence text, and the full list
// of the installed texts) and Privacy (with the way to the settings file it names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/model/page.h"
#include "app/model/text_document.h"
#include "app/pages/licence_notices.h"

namespace vexa::app {

inline constexpr std::uint8_t kAboutPageTag = 1;

enum class AboutCode : std::uint8_t {
  Licenses = 0,
  Privacy = 1,
  ShowSettingsFile = 2,
  FullList = 4,
  OpenLicence = 5,
};

class AboutPage final : public Page {
 public:
  AboutPage();
  [[nodiscard]] std::string title() const override;
  [[nodiscard]] const TextDocument* text_document() const override { return &document_; }
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

 private:
  TextDocument document_;
};

class LicensesPage final : public Page {
 public:
  // The licence texts are looked for from the running program's folder.
  LicensesPage();
  // From the folder of the program at that path.
  explicit LicensesPage(const std::filesystem::path& program);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::vector<ListItem> list_items() const override;
  [[nodiscard]] bool text_list_style() const override { return true; }
  [[nodiscard]] PageAction item_action(std::size_t row) const override;
  // Full List: the licence texts of the linked packages, as the build gathered them.
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;
  // Says when Full List found no licence texts to open.
  [[nodiscard]] std::optional<Banner> banner() const override;

 private:
  std::filesystem::path licence_texts_;
  std::optional<std::string> message_;
};

class PrivacyPage final : public Page {
 public:
  PrivacyPage();
  [[nodiscard]] std::string title() const override;
  [[nodiscard]] const TextDocument* text_document() const override { return &document_; }
  // The settings file the statement speaks of, shown in its folder.
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

 private:
  TextDocument document_;
};

// The About page's lines: the product, its version and its release date.
[[nodiscard]] std::vector<std::string> about_info_lines(const AppVersion& version);

// The page of the licence's text, for a licence expression's first identifier.
[[nodiscard]] std::string licence_url(std::string_view expression);

}  // namespace vexa::app
