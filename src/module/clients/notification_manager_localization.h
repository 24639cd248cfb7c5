#pragma once

#include <string>

/// The texts that the module shows. The host's localisation component translates them.
class NotificationManagerLocalization {
 public:
  /// The texts in the user's language; one that the host does not give is empty. The notification
  /// manager owns the record and fills it at start-up, after which any thread may read it.
  struct DisplayData {
    /// Returns true, whatever the host answers.
    bool getAllLocalizedStrings(const std::string& dictionaryPath);
    /// `text` is a key, an equals sign and the English text.
    std::string getLocalizedString(const std::string& text,
                                   const std::string& dictionaryPath) const;

    std::string downloadErrorGeneral;
    std::string downloadErrorNoNetwork;
    std::string downloadErrorProxy;
    std::string installProduct;  // "{0}" stands for the product's name
    std::string launchError;
    std::string osTrayTitle;
  };

  /// Replaces the first `token` in `text`; false when there is none. An empty token changes nothing
  /// and gives true.
  static bool getModifiedLocString(std::string& text, const std::string& token,
                                   const std::string& replacement);
};
