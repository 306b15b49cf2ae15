// A generator's pieces of the shared editor: the checks and, when the design says, its assembly steps
// after the panels, the pickers of its rail choices, the preset library and the names list.
import type { KitProps, SectionKit } from '../editor/kit';
import { RailBar, type RailRow } from '../editor/rails';
import { partialAt, valueAt } from '../editor/record';
import { searchLabel } from '../editor/library';
import { NestTighter } from '../editor/nest_tighter';
import { AssemblyPanel } from './assembly';
import { railFields, type GeneratorSchema } from './schema';

export function generatorKit(schema: GeneratorSchema): SectionKit {
  const rails = railFields(schema);
  return {
    // The sheet, fit and material settings are fields of the generator's own schema; the sheet panel
    // starts with Nest tighter.
    tops: ({ bridge, engine, params, design, toaster }: KitProps) => ({
      sheet: <NestTighter bridge={bridge} engine={engine} params={params} design={design} toaster={toaster} />,
    }),
    after: ({ checks, design }: KitProps) => (
      <>
        <div class="dock-checks">{checks}</div>
        <AssemblyPanel steps={design.layout.arranged?.assembly ?? []} />
      </>
    ),
    rails({ engine, params, design, locks }: KitProps) {
      const form = design.layout.arranged?.form;
      const hidden = new Set(form?.hidden ?? []);
      const rows: RailRow[] = rails.filter((field) => !hidden.has(field.key)).map((field) => {
        const enabled = form?.options?.[field.key];
        const chosen = String(valueAt(params, field.key) ?? '');
        return {
          rail: field.key, field: field.key, title: form?.labels[field.key] ?? field.label, chosen,
          options: (field.options ?? []).map((o) => ({
            value: String(o.v), label: o.text, ...(o.title ? { title: o.title } : {}),
            ...(enabled && !enabled.includes(String(o.v)) && String(o.v) !== chosen ? { disabled: true } : {}),
          })),
          pick: (value) => {
            const option = field.options?.find((o) => String(o.v) === value);
            if (option) design.onField({ change: partialAt(field.key, option.v), commit: true });
          },
        };
      });
      return rows.length > 0 ? <RailBar engine={engine} rows={rows} locks={locks} /> : null;
    },
    ideas: ({ design, show }: KitProps) => [
      <button type="button" key="library" onClick={() => show('library')} data-testid="preset-library"
        title={searchLabel(design.catalogue.gallery.length)}>Presets ({design.catalogue.gallery.length})</button>,
      <button type="button" key="batch" onClick={() => show('batch')} data-testid="batch" title="One design per name of a list, in one zip">Names list…</button>,
    ],
  };
}
