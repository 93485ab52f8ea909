-- Records every call the application makes into the scripts, one line each,
-- in calls.txt of the working folder.
function record(line)
  local file = assert(io.open("calls.txt", "a"))
  file:write(line .. "\n")
  file:close()
end

-- What the three start-up arguments are, as the script sees them.
function describe(app, agent, lua)
  local a = (app and type(app:IsCheatsEnabled()) == "boolean") and "application" or "?"
  local r = (agent and ConvertToCWidgetComposition(agent)) and agent:GetTypeId() or "?"
  local m = (lua and pcall(function() lua:CheckFileChanges() end)) and "machine" or "?"
  return a .. " " .. r .. " " .. m
end

function init(app, agent, lua)
  record(string.format("init %s progress %.2f", describe(app, agent, lua), app:GetLoadingThreadProgress()))
end

function shutdown()
  record("shutdown")
end

function on_switch_screen_mode()
  record("on_switch_screen_mode")
end

record("init.lua")
