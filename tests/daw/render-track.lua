-- One session, one track, one export, for ardour7-lua:
--   render-track.lua <output folder> <track channels> <"dry" or "wet"> <time free ms> <mix percent>
-- The track gets the test signal and, when wet, Vantrel after it with Sync off and the given
-- time and mix; the session (48 kHz, stereo master) is exported to <output folder>/<name>.wav as
-- 32-bit float, three seconds from the start.

local folder, channels, kind = arg[1], tonumber (arg[2]), arg[3]
local timeFreeMs, mixPercent = tonumber (arg[4]), tonumber (arg[5])
local name = (channels == 1 and "mono" or "stereo") .. "-" .. kind

assert (ARDOUR.config ():get_strict_io (), "strict I/O is not the default")
assert (create_session (folder .. "/" .. name, name, 48000), "cannot create the session")

-- Tracks made in the editor take strict I/O from the preferences; made here, they need telling.
local track = Session:new_audio_track (channels, 2, nil, 1, name, -1, ARDOUR.TrackMode.Normal, false):front ()
track:set_strict_io (true)

local signal = ARDOUR.LuaAPI.new_luaproc (Session, "Vantrel Test Signal")
assert (not signal:isnil (), "no test signal processor")
assert (track:add_processor_by_index (signal, 0, nil, true) == 0)

if kind == "wet" then
	local vantrel = ARDOUR.LuaAPI.new_plugin (Session, "Vantrel", ARDOUR.PluginType.VST3, "")
	assert (not vantrel:isnil (), "Vantrel is not in Ardour's plug-in cache")
	assert (track:add_processor_by_index (vantrel, 1, nil, true) == 0, "cannot add Vantrel")

	-- VST3 parameters reach Ardour normalised to 0..1.
	local values = { ["Sync"] = 0, ["Time Free"] = (timeFreeMs - 20) / 1980, ["Mix"] = mixPercent / 100 }
	local plugin = vantrel:to_insert ():plugin (0)
	local control, set = 0, 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			local value = values[plugin:parameter_label (j)]
			if value then
				assert (ARDOUR.LuaAPI.set_processor_param (vantrel, control, value))
				set = set + 1
			end
			control = control + 1
		end
	end
	assert (set == 3, "Vantrel's parameters were not all found")

	-- Strict I/O keeps the track's width: a mono track stays mono after the stereo plug-in.
	local insert = vantrel:to_insert ()
	print (string.format ("%s: Vantrel takes %d and gives %d channels on the track (its own buses: %d, %d)", name,
		insert:input_streams ():n_audio (), insert:output_streams ():n_audio (),
		insert:natural_input_streams ():n_audio (), insert:natural_output_streams ():n_audio ()))
	assert (insert:output_streams ():n_audio () == channels, "the track changed width")
end

local export = Session:simple_export ()
assert (export:set_preset ("6c0f9a52-3b1e-4d1a-9a57-0b7f3f2d9e11"), "no float WAV export preset")
export:set_folder (folder)
export:set_name (name)
export:set_range (0, 3 * 48000)
assert (export:run_export (), "export failed")
print ("exported " .. folder .. "/" .. name .. ".wav")

-- Released before the session, which it refers to.
export = nil
collectgarbage ()
collectgarbage ()
close_session ()
