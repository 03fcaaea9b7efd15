// The command tables of the eight studio object kinds: a paragraph type
// is a command (type >> 5) and a data type (type & 31); commands set
// variables, groups of variables or call adaptor operations.
#include <initializer_list>

#include "Quarto/QStudio/QStudioControl.h"

namespace QStudio {
namespace {

using TOperation = TOutputVariableValue_BOOL_::TOperation;

void set(TObject* o, TAdaptor* a, std::uint32_t index, std::uint32_t dataType, const void* data, std::uint32_t size) {
  a->setVariableValue(o, index, dataType, data, size);
}

// The index array behind the braces lasts no longer than the calling statement, so
// setVariableValues must be done with the pointer when it returns.
void group(TObject* o, TAdaptor* a, std::initializer_list<std::uint32_t> indices, std::uint32_t dataType,
           const void* data, std::uint32_t size) {
  a->setVariableValues(o, indices.begin(), static_cast<std::uint32_t>(indices.size()), dataType, data, size);
}

// A switch: a function value drives the operation on and off through the
// variable's output; any other data calls the operation at once.
void toggle(TObject* o, TAdaptor* a, std::uint32_t index, const TOutputVariableValue_BOOL_& output,
            std::uint32_t dataType, const void* data, std::uint32_t size) {
  // These three data types name or hold a function value, whose result changes over time, so the
  // switch has to go through a variable. The index is the variable reserved for that switch.
  if (dataType == kDataFunctionValueName || dataType == kDataFunctionValue || dataType == kDataFunctionValueIndex) {
    a->setVariableValue(o, index, dataType, data, size);
    // The value is set first and the output attached after it. The output is one of the constants
    // below, which last as long as the program, so its address stays valid.
    if (TVariableValue* v = a->variable(index)) v->setOutput(&output);
    return;
  }
  output.mOperation(a, dataType, data, size);
}

// Turns a member function into a plain function of the TOperation shape. The cast is unchecked, so
// the adaptor passed in must really be an `Adaptor`.
template <typename Adaptor, void (Adaptor::*Operation)(std::uint32_t, const void*, std::uint32_t)>
void call(TAdaptor* a, std::uint32_t dataType, const void* data, std::uint32_t size) {
  (static_cast<Adaptor*>(a)->*Operation)(dataType, data, size);
}

// One constant for each switch. The adaptor class named in it must match the onParagraph that
// passes it to toggle: an actor constant used with a camera adaptor would call through the wrong
// type.
const TOutputVariableValue_BOOL_ kActorParent{&call<TAdaptor_actor, &TAdaptor_actor::enableParent>};
const TOutputVariableValue_BOOL_ kActorRelation{&call<TAdaptor_actor, &TAdaptor_actor::enableRelation>};
const TOutputVariableValue_BOOL_ kCameraParent{&call<TAdaptor_camera, &TAdaptor_camera::enableParent>};
const TOutputVariableValue_BOOL_ kCameraTargetParent{&call<TAdaptor_camera, &TAdaptor_camera::enableTargetParent>};
const TOutputVariableValue_BOOL_ kLightEnable{&call<TAdaptor_light, &TAdaptor_light::enableLight>};
const TOutputVariableValue_BOOL_ kSoundParent{&call<TAdaptor_sound, &TAdaptor_sound::enableParent>};
const TOutputVariableValue_BOOL_ kSoundLocation{&call<TAdaptor_sound, &TAdaptor_sound::enableLocation>};
const TOutputVariableValue_BOOL_ kParticleParent{&call<TAdaptor_particle, &TAdaptor_particle::enableParent>};

// Colour commands shared by lights, ambient lights, fog and particles:
// 29 to 32 single channels from `first`, 33 three and 34 four as groups.
bool colour(TObject* o, TAdaptor* a, std::uint32_t command, std::uint32_t first, std::uint32_t dataType,
            const void* data, std::uint32_t size) {
  // With `first` 9, command 30 sets variable 10. The result tells the caller whether the command
  // was taken, so its own switch need not list 29 to 34.
  if (command >= 29 && command <= 32) {
    set(o, a, first + command - 29, dataType, data, size);
    return true;
  }
  if (command == 33) {
    group(o, a, {first, first + 1, first + 2}, dataType, data, size);
    return true;
  }
  if (command == 34) {
    group(o, a, {first, first + 1, first + 2, first + 3}, dataType, data, size);
    return true;
  }
  return false;
}

// Translation, rotation and scaling commands 9 to 20 onto variables from
// `first`.
bool placement(TObject* o, TAdaptor* a, std::uint32_t command, std::uint32_t first, std::uint32_t dataType,
               const void* data, std::uint32_t size) {
  // The range is tested first because the numbers are unsigned: a command below 9 would wrap in
  // the subtraction.
  if (command < 9 || command > 20) return false;
  // Commands come in fours: three single axes, then all three at once. With `first` 3, command 14
  // has slot 1 and axis 1 and sets variable 3 + 3 + 1 = 7, while command 16 sets 6, 7 and 8
  // together.
  const std::uint32_t slot = (command - 9) / 4;
  const std::uint32_t base = first + 3 * slot;
  const std::uint32_t which = (command - 9) % 4;
  if (which < 3) {
    set(o, a, base + which, dataType, data, size);
  } else {
    group(o, a, {base, base + 1, base + 2}, dataType, data, size);
  }
  return true;
}

}  // namespace

// A type of 306 is 9 * 32 + 18, so command 9 with data type 18. Placement fills variables 3 to 11,
// which is why the switches below use 12 and 13 and the single values 0 and 1. Unknown commands
// are ignored.
void TObject_actor::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_actor*>(mAdaptor);
  if (a == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  // Placement has to be asked before the switch, which has no cases for 9 to 20.
  if (placement(this, a, command, 3, t, data, size)) return;
  switch (command) {
    case 48: a->setParentObject(t, data, size); break;
    case 49: a->setParentNode(t, data, size); break;
    case 50: toggle(this, a, 12, kActorParent, t, data, size); break;
    case 51: a->setRelationObject(t, data, size); break;
    case 52: a->setRelationNode(t, data, size); break;
    case 53: toggle(this, a, 13, kActorRelation, t, data, size); break;
    case 57: a->setShape(t, data, size); break;
    case 58: a->setAnimation(t, data, size); break;
    case 59: set(this, a, 0, t, data, size); break;
    case 67: a->setAnimationFrameMode(t, data, size); break;
    case 75: set(this, a, 1, t, data, size); break;
    case 76: a->setSubAnimation(t, data, size); break;
    case 78: a->setSubAnimationFrameMode(t, data, size); break;
    case 81: a->setParentMode(t, data, size); break;
    default: break;
  }
}

void TObject_camera::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_camera*>(mAdaptor);
  if (a == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  switch (command) {
    case 21:
    case 22:
    // Commands 21 to 23 go to variables 0 to 2 and 25 to 27 to variables 3 to 5. The offset
    // changes from 21 to 22 because command 24, the group, takes a number but no variable.
    case 23: set(this, a, command - 21, t, data, size); break;
    case 24: group(this, a, {0, 1, 2}, t, data, size); break;
    case 25:
    case 26:
    case 27: set(this, a, command - 22, t, data, size); break;
    case 28: group(this, a, {3, 4, 5}, t, data, size); break;
    // Commands 38 and 39 go to variables 7 and 6, in falling order, so they cannot share one
    // offset like the cases above.
    case 38: set(this, a, 7, t, data, size); break;
    case 39: set(this, a, 6, t, data, size); break;
    case 40: set(this, a, 8, t, data, size); break;
    case 41: set(this, a, 9, t, data, size); break;
    // Sets in one paragraph the two variables that commands 40 and 41 set singly.
    case 42: group(this, a, {8, 9}, t, data, size); break;
    case 48: a->setParentObject(t, data, size); break;
    case 49: a->setParentNode(t, data, size); break;
    case 50: toggle(this, a, 10, kCameraParent, t, data, size); break;
    case 81: a->setParentMode(t, data, size); break;
    case 82: a->setTargetParentObject(t, data, size); break;
    case 83: a->setTargetParentNode(t, data, size); break;
    // The target has its own parent and its own switch variable, apart from command 50, so either
    // can be on without the other.
    case 84: toggle(this, a, 11, kCameraTargetParent, t, data, size); break;
    default: break;
  }
}

// Colour takes variables 0 to 3 here, so the rest starts at 4. The same commands 21 to 28 start at
// 0 for a camera: the numbers are shared between kinds, the variable indices are not.
void TObject_light::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_light*>(mAdaptor);
  if (a == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  if (colour(this, a, command, 0, t, data, size)) return;
  switch (command) {
    case 21:
    case 22:
    // Command 21 gives variable 4 and command 23 gives 6.
    case 23: set(this, a, command - 17, t, data, size); break;
    case 24: group(this, a, {4, 5, 6}, t, data, size); break;
    case 25:
    case 26:
    // Command 25 gives variable 7 and command 27 gives 9, straight after the three above.
    case 27: set(this, a, command - 18, t, data, size); break;
    case 28: group(this, a, {7, 8, 9}, t, data, size); break;
    case 35: set(this, a, 10, t, data, size); break;
    case 36: set(this, a, 11, t, data, size); break;
    case 37: group(this, a, {10, 11}, t, data, size); break;
    case 54: toggle(this, a, 12, kLightEnable, t, data, size); break;
    case 55: a->setLightType(t, data, size); break;
    default: break;
  }
}

// Colour is all this kind understands. The result of colour is dropped, since there is nothing
// left to try for another command.
void TObject_ambientLight::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  if (mAdaptor != nullptr) colour(this, mAdaptor, type >> 5, 0, type & 31, data, size);
}

void TObject_fog::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  if (mAdaptor == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  // Colour fills variables 0 to 3, so the two values of this kind follow at 4 and 5. Command 45
  // sets both from one paragraph.
  if (colour(this, mAdaptor, command, 0, t, data, size)) return;
  switch (command) {
    case 43: set(this, mAdaptor, 4, t, data, size); break;
    case 44: set(this, mAdaptor, 5, t, data, size); break;
    case 45: group(this, mAdaptor, {4, 5}, t, data, size); break;
    default: break;
  }
}

// Placement is not used here: the position comes from commands 21 to 24 onto variables 0 to 2, and
// commands 9 to 20 are ignored.
void TObject_sound::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_sound*>(mAdaptor);
  if (a == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  switch (command) {
    case 21:
    case 22:
    case 23: set(this, a, command - 21, t, data, size); break;
    case 24: group(this, a, {0, 1, 2}, t, data, size); break;
    case 46: a->beginSoundFadeIn(t, data, size); break;
    case 47: a->endSoundFadeOut(t, data, size); break;
    case 48: a->setParentObject(t, data, size); break;
    case 49: a->setParentNode(t, data, size); break;
    case 50: toggle(this, a, 3, kSoundParent, t, data, size); break;
    // Variables 3 and 4 belong to the two switches, which is why the single values below start at
    // 5.
    case 56: toggle(this, a, 4, kSoundLocation, t, data, size); break;
    case 60: a->setSound(t, data, size); break;
    case 61:
    case 62:
    case 63:
    case 64:
    // Command 61 gives variable 5 and command 65 gives 9.
    case 65: set(this, a, command - 56, t, data, size); break;
    case 79: a->beginSound(t, data, size); break;
    case 80: a->endSound(t, data, size); break;
    default: break;
  }
}

// Command 66 covers the types 2112 to 2143. The low five bits go on as the data type, and the
// adaptor decides which of them it accepts.
void TObject_message::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_message*>(mAdaptor);
  if (a != nullptr && type >> 5 == 66) a->setMessage(type & 31, data, size);
}

void TObject_particle::onParagraph(std::uint32_t type, const void* data, std::uint32_t size) {
  auto* a = static_cast<TAdaptor_particle*>(mAdaptor);
  if (a == nullptr) return;
  const std::uint32_t command = type >> 5;
  const std::uint32_t t = type & 31;
  // The two helpers claim separate ranges, 9 to 20 and 29 to 34, so their order does not matter.
  // Their variables must not overlap either: placement ends at 8 and colour starts at 9 and ends
  // at 12.
  if (placement(this, a, command, 0, t, data, size)) return;
  if (colour(this, a, command, 9, t, data, size)) return;
  switch (command) {
    case 46: a->beginEmitterFadeIn(t, data, size); break;
    case 47: a->endEmitterFadeOut(t, data, size); break;
    case 48: a->setParentObject(t, data, size); break;
    case 49: a->setParentNode(t, data, size); break;
    case 50: toggle(this, a, 17, kParticleParent, t, data, size); break;
    case 68: a->setEmitter(t, data, size); break;
    case 69:
    case 70:
    case 71:
    // Command 69 gives variable 13, the first after colour, and command 72 gives 16. The parent
    // switch then has 17.
    case 72: set(this, a, command - 56, t, data, size); break;
    // Commands 73 and 74 write the same variables as 33 and 34 do through colour with `first` 9,
    // so a later paragraph of either pair replaces the values of the other.
    case 73: group(this, a, {9, 10, 11}, t, data, size); break;
    case 74: group(this, a, {9, 10, 11, 12}, t, data, size); break;
    case 79: a->beginEmitter(t, data, size); break;
    case 80: a->endEmitter(t, data, size); break;
    default: break;
  }
}

}  // namespace QStudio
