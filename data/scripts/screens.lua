-- The screens of templates\menu.xml besides the main menu: profiles,
-- options and the score table. Loaded by scripts\main.lua.

------------------------------------------------------------------------
-- Profiles: at most profile_slots names show (the buttons of the screen).
profile_slots = 4
profile_name_limit = 16

function show_profiles()
  show_state("profiles")
end

function profiles_init(screen, action, source)
  local profiles = profile_manager()
  for i = 0, profile_slots - 1 do
    local b = button(screen, "profile_" .. i)
    local profile = profiles:GetProfile(i)
    if b then
      b:Hide(profile == nil)
      b:SetText(profile and profile:GetName() or "", 2)
    end
  end
  local create = button(screen, "create")
  if create then
    create:DisableButton(profiles:EnumProfiles() >= profile_slots)
  end
  local current = current_profile()
  local text = current and ("Chosen: " .. current:GetName()) or "No profile: type a name and create one"
  label(screen, "current"):SetText(text)
  -- The field takes the keys at once; it reports "activated" when it is
  -- made active, which must not count as a name entered.
  local name = ConvertToCEditWidget(screen:GetWidget("name"))
  if name and action == "init" then
    activating_name = true
    name:Activate(true)
    activating_name = false
  end
end

function profiles_choose(screen, action, source)
  local index = source and tonumber(string.match(source:GetId(), "^profile_(%d+)$"))
  if index and profile_manager():GetProfile(index) then
    profile_manager():SetCurrentProfile(index)
  end
  profiles_init(screen)
end

-- A name keeps its printable characters, without blanks at either end; an
-- empty name or one already taken is refused with a word on the screen.
function clean_profile_name(text)
  local name = string.gsub(text or "", "[%c]", "")
  name = string.match(name, "^%s*(.-)%s*$")
  if #name > profile_name_limit then
    name = string.sub(name, 1, profile_name_limit)
  end
  return name
end

function profiles_create(screen, action, source)
  if activating_name then
    return
  end
  local edit = ConvertToCEditWidget(screen:GetWidget("name"))
  if not edit then
    return
  end
  local name = clean_profile_name(edit:GetText())
  local profiles = profile_manager()
  local problem = nil
  if name == "" then
    problem = "Type a name first."
  elseif profiles:GetProfile(name) then
    problem = "There is a profile \"" .. name .. "\" already."
  elseif profiles:EnumProfiles() >= profile_slots then
    problem = "There are " .. profile_slots .. " profiles already: delete one first."
  end
  if problem then
    profiles_init(screen)
    label(screen, "current"):SetText(problem)
    return
  end
  profiles:CreateProfile(name)
  profiles:SetCurrentProfile(name)
  edit:SetText("")
  report("profile created: " .. name)
  profiles_init(screen)
end

-- Deleting a profile deletes its saved game too.
function profiles_delete(screen, action, source)
  local current = current_profile()
  if current then
    local name = current:GetName()
    profile_manager():DeleteProfile(name)
    report("profile deleted: " .. name)
  end
  profiles_init(screen)
end

------------------------------------------------------------------------
-- Options. The sliders run from 0 to 1, as the volumes do.
function show_options()
  show_state("options")
end

function options_init(screen, action, source)
  update_options(screen)
end

function update_options(screen)
  updating_options = true
  local music = ConvertToCSliderWidget(screen:GetWidget("music"))
  if music then
    music:SetValue(application:GetMusicVolume())
  end
  local sound = ConvertToCSliderWidget(screen:GetWidget("sound"))
  if sound then
    sound:SetValue(application:GetSfxVolume())
  end
  local box = ConvertToCCheckboxWidget(screen:GetWidget("full_screen"))
  if box then
    box:Check(not application.mIsWindowed)
  end
  updating_options = false
end

function options_music(screen, action, source)
  local slider = ConvertToCSliderWidget(source)
  if slider and not updating_options then
    application:SetMusicVolume(slider:GetValue())
  end
end

function options_sound(screen, action, source)
  local slider = ConvertToCSliderWidget(source)
  if slider and not updating_options then
    application:SetSfxVolume(slider:GetValue())
  end
end

function options_full_screen(screen, action, source)
  local box = ConvertToCCheckboxWidget(source)
  if box and not updating_options then
    application:SwitchScreenMode(not box:IsChecked(), false, false)
  end
end

------------------------------------------------------------------------
-- The local score table; result is the line above it (nil: none), place
-- the row of the game just ended (nil or -1: none).
function show_scores(title, result, place)
  local screen = show_state("scores")
  label(screen, "title"):SetText(title)
  label(screen, "result"):SetText(result or "")
  local records = records_manager()
  for i = 0, CRecords.max_local - 1 do
    local row = label(screen, "row_" .. i)
    if row then
      local record = records:GetRecord(0, i)
      local mark = (place == i) and "  <" or ""
      if record.generated then
        row:SetText(string.format("%2d.  -", i + 1))
      else
        row:SetText(string.format("%2d.  %-16s %7d   level %s%s", i + 1, record.name, record.score,
                                  record.level, mark))
      end
    end
  end
  return screen
end
