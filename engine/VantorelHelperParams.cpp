// The description of the helper's parameter block "VantorelHelper_Parameters":
// block id 0, made automatically into the helper's reference 0, shown in
// rollout 101. It is built when the module loads, so that the helper's class
// descriptor knows it before the host reads any scene that holds a helper.
// Both are function-local statics and the description asks for the
// descriptor while it is being built: the descriptor is complete first and
// is destroyed last, in any link order (the description unregisters from it
// when destroyed).
#include "core/ClassDescriptors.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelPBAccessor.h"

namespace {

constexpr int kRolloutDialog = 101;
constexpr int kRolloutTitle = 4;        // "Parameters"
constexpr int kMaxFileTypes = 8;        // "3ds Max (*.max)|*.max|"
constexpr int kFileAssetType = 7;

}  // namespace

ParamBlockDesc2* GetVantorelHelperParamBlockDesc() {
  static ParamBlockDesc2 desc(
    0, L"VantorelHelper_Parameters", 0, GetVantorelHelperDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI,
    // automatic construction: the owner's slot
    0,
    // automatic rollout: template, title, test flags, rollup flags
    kRolloutDialog, kRolloutTitle, 0, 0,
    VH_ACTIVE, L"Active", TYPE_BOOL, P_RESET_DEFAULT | P_TRANSIENT, 47,
      p_default, TRUE,
      p_ui, TYPE_SINGLECHECKBOX, 1007,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_FILE_NAME, L"FileName", TYPE_FILENAME, P_RESET_DEFAULT, 5,
      p_default, L"",
      p_ui, TYPE_EDITBOX, 1301,
      p_caption, 5,
      p_file_types, kMaxFileTypes,
      p_assetTypeID, kFileAssetType,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_PROXY_FILE_NAME, L"ProxyFileName", TYPE_FILENAME, P_RESET_DEFAULT, 208,
      p_default, L"",
      p_ui, TYPE_EDITBOX, 1302,
      p_caption, 208,
      p_file_types, kMaxFileTypes,
      p_assetTypeID, kFileAssetType,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_USE_PROXY_IN_VIEWPORT, L"UseProxyInViewport", TYPE_BOOL, P_RESET_DEFAULT, 16,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHECKBOX, 1005,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_USE_PROXY_IN_RENDER, L"UseProxyInRender", TYPE_BOOL, P_RESET_DEFAULT, 17,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHECKBOX, 1006,
      p_end,
    VH_USE_NAME_PREFIX, L"UseNamePrefix", TYPE_BOOL, P_RESET_DEFAULT, 54,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHECKBOX, 1210,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_PERSIST_REF, L"PersistRef", TYPE_BOOL, P_RESET_DEFAULT, 51,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHECKBOX, 1408,
      p_end,
    VH_RELOAD_IF_CHANGED, L"ReloadIfChanged", TYPE_BOOL, P_RESET_DEFAULT, 52,
      p_default, FALSE,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    VH_SELECTED_IN_MANAGER, L"SelectedInManager", TYPE_BOOL, P_RESET_DEFAULT, 67,
      p_default, TRUE,
      p_end,
    VH_OTHER, static_cast<const MCHAR*>(nullptr), TYPE_REFTARG, P_RESET_DEFAULT, 130,
      p_end,
    VH_HIDE_DUPLICATED_NAMES_WARNING, static_cast<const MCHAR*>(nullptr), TYPE_BOOL, P_RESET_DEFAULT, 80,
      p_default, FALSE,
      p_end,
    VH_OVERLAY, L"Overlay", TYPE_BOOL, P_RESET_DEFAULT, 131,
      p_default, FALSE,
      p_ui, TYPE_SINGLECHECKBOX, 1410,
      p_end,
    VH_PERSIST_RELOAD_TYPE, L"PersistReloadType", TYPE_INT, P_RESET_DEFAULT, 158,
      p_default, VH_RELOAD_TYPE_IF_CHANGED,
      p_range, 0, 2,
      p_ui, TYPE_RADIO, 3, 1030, 1031, 1032,
      p_accessor, GetVantorelPBAccessor(),
      p_end,
    p_end);
  return &desc;
}

namespace {
[[maybe_unused]] ParamBlockDesc2* const builtAtLoad = GetVantorelHelperParamBlockDesc();
}  // namespace
