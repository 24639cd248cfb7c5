#pragma once

#include <map>
#include <string>

/// One notification from the notification engine: its envelope, and what the pipeline can do with
/// it. The module owns it, and the worker calls it unless an operation says otherwise.
///
/// Only an object that has parsed its notification may be executed or questioned.
class NotificationBase {
 public:
  virtual ~NotificationBase() = default;

  virtual std::string getNotificationId() const { return notificationId; }
  virtual std::string getTimestamp() const { return timestamp; }
  virtual std::string getType() const { return type; }
  virtual std::string getSubType() const { return subType; }
  virtual std::string getState() const { return state; }

  /// Reads the envelope. In a second envelope a state of "COMPLETE" gives way only to "EXPIRED",
  /// and "EXPIRED" to nothing.
  virtual bool parseNotification(const std::string& xml);

  /// Called on the host's thread, also while the worker executes the object, and under no lock of
  /// the module.
  virtual bool handleOSNotificationClick(const std::string& /*data*/) { return false; }

  virtual bool execute() { return false; }

  /// Answers for the notification's content, not for what `setValueForKey` has stored.
  virtual bool getPropertyVal(const std::string& /*name*/, std::string& /*value*/) { return false; }

  virtual bool getLastError(std::string& /*error*/) { return false; }

  /// Takes the server's id of the feedback notification. Called on the host's thread at any time.
  virtual void setResponseNotificationId(const std::string& id) = 0;

  /// Both refuse an empty key. False leaves `value` as it was.
  bool setValueForKey(const std::string& key, const std::string& value);
  bool getValueForKey(const std::string& key, std::string& value) const;

  void markExpired();

 protected:
  std::string notificationId;
  std::string type;
  std::string subType;
  std::string state;
  std::string timestamp;  // in milliseconds

 private:
  void takeState(const std::string& received);

  std::map<std::string, std::string> properties;
};
