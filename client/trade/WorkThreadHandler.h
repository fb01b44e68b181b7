#pragma once
// The worker thread: sends triggered pre-orders as real orders and plays
// feedback sounds, one action at a time in the order they were added, so
// that no caller waits for an order transaction or for sound output.
//
// A pre-order is taken for sending in one place: queuing it claims it
// (state 0 to 3) and a manual send claims it the same way, so two paths never
// send it twice, and one frozen or revoked after it was queued is not sent.
// An automatic send refused for its price limits or with "HJ4013" puts the
// pre-order back to waiting, tells the user once, and is not queued again
// until the back-off has passed.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "client/trade/PreOrderInfo.h"
#include "client/foundation/ActionPara.h"
#include "client/trade/ActionQueueThread.h"

template <class Action>
class CWorkThreadBase : public CActionQueueThread<Action> {
 public:
  CWorkThreadBase() : CActionQueueThread<Action>(0) {}
};

class CWorkThreadHandler : public CWorkThreadBase<ActionPara> {
 public:
  static constexpr int kSendPreOrderKind = 2;
  static constexpr int kPlaySoundKind = 3;
  static constexpr int kRunTaskKind = 4;
  // The sound name that asks for the system beep.
  static constexpr const char* kBeepName = "s";

  using SoundPlayer = std::function<void(const std::string& name)>;

  static CWorkThreadHandler& Instance();
  CWorkThreadHandler();
  ~CWorkThreadHandler() override { Stop(); }

  void QueueSound(const std::string& name);
  // Runs the task on the worker thread, after what is queued before it.
  void QueueTask(std::function<void()> task);
  // Claims the waiting pre-order and queues its send; false when it is not
  // waiting or backs off after a refusal (the store's one back-off).
  bool QueueSendPreOrder(int id);
  // A manual send claims the pre-order itself; an automatic one sends only
  // the pre-order its queuing claimed. False when nothing was sent.
  bool SendOrder(int id, bool manual);
  void PlayFeedback(const std::string& name);

  // Sound output (tests replace it).
  void SetSoundPlayer(SoundPlayer player);

 protected:
  void ProcessActions(std::deque<ActionPara>& batch) override;
  // A queued send the stop drops gives its pre-order back to waiting.
  void OnDropped(std::deque<ActionPara>& dropped) override;

 private:
  // Puts a refused automatic send back to waiting and tells the user the
  // first time.
  void Refused(const PreOrderInfo& order, const std::string& reason);

  std::mutex m_lock;  // the player
  SoundPlayer m_player;
};
