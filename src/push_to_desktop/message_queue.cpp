#include "push_to_desktop/message_queue.h"

#include "push_to_desktop/push_to_desktop_manager.h"
#include "utility/xml_parser.h"

using TAVOUtils::AutoAcquireCriticalSection;

bool MessageQueue::add(const std::string& message, End end) {
  if (!TAVOUtils::XMLParser().initWithXMLString(message)) return false;
  const AutoAcquireCriticalSection guard(lock);
  texts.insert(end == End::Front ? texts.begin() : texts.end(), message);
  if (auto* module = PushToDesktopManager::find()) module->wakeWorker();
  return true;
}

bool MessageQueue::getMessageFromQueue(std::string& message) {
  const AutoAcquireCriticalSection guard(lock);
  if (texts.empty()) return false;
  message = std::move(texts.front());
  texts.pop_front();
  return true;
}

void MessageQueue::clearQueue() {
  const AutoAcquireCriticalSection guard(lock);
  texts.clear();
}

int MessageQueue::getQueueSize() {
  const AutoAcquireCriticalSection guard(lock);
  return static_cast<int>(texts.size());
}
